// Every sprite and sound the game asks for by name must exist in the built
// asset folder. The lists are the names the game code uses.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/assets/TestBuiltAssets.h"
#include "engine/audio/Audio.h"
#include "game/presentation/TPAtlasManager.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

// One atlas path and the sprite names looked up in it.
struct AtlasNames {
    std::string atlas;
    std::vector<std::string> sprites;
};

// Returns fixed names plus numbered ones. The numbered ones are added by position in the list, so
// inserting or moving an atlas means changing the indices below as well.
std::vector<AtlasNames> GameSprites() {
    std::vector<AtlasNames> all = {
        {"SpriteAtlas/LightAtlas", {"lighthouse01", "lighthouse02", "moonlight01", "moonlight02"}},
        {"SpriteAtlas/SlotsAtlas", {}},
        {"SpriteAtlas/RouletteAtlas", {"nighttext", "nighttext_jp", "taptap", "tap_jp"}},
        {"SpriteAtlas/UIAtlas", {"btn_red_162", "btn_grey_162",  "btn_red_84", "btn_grey_84",  "btn_red_134",
                                 "frm26",       "frm34",         "frm17",      "panel_bg",     "panel_title",
                                 "white",       "icn_token",     "icn_dollar", "icn_giftcard", "icn_energy",
                                 "btn_close",   "icn_hourglass", "icn_wall",   "icn_shake",    "icn_baffle",
                                 "icn_finger",  "icn_settings",  "icn_info",   "dot_red"}},
        {"SpriteAtlas/CollectionsAtlas", {}},
        {"SpriteAtlas/click_fx", {}},
        {"gb/SpriteAtlas/LocalAtlas", {"icn_cash", "icn_cash_big", "cash_banner"}},
        {"us/SpriteAtlas/LocalAtlas", {"icn_cash", "icn_cash_big", "cash_banner"}},
    };
    // Numbers here start at 0 and are padded to two digits, theme01_num00 to theme01_num06. The
    // slot icons on the next line start at 1 and are not padded.
    for (int r = 0; r <= 6; ++r) all[0].sprites.push_back(fmt::format("theme01_num{:02d}", r));
    for (int i = 1; i <= 6; ++i) all[1].sprites.push_back(fmt::format("slots_icon{}", i));
    // Adds three sprites for each of three numbers, nine in all, to the collections atlas.
    for (int i = 1; i <= 3; ++i) {
        all[4].sprites.push_back(fmt::format("icn_bottle_{}", i));
        all[4].sprites.push_back(fmt::format("icn_bottle_shadow_{}", i));
        all[4].sprites.push_back(fmt::format("parchment_{}", i));
    }
    for (int n = 1; n <= 6; ++n) all[5].sprites.push_back(fmt::format("click_fx_{:02d}", n));
    return all;
}

// Returns 34 clip names: 23 written out and 11 numbered ones, whose counts all start at 0.
std::vector<std::string> GameSounds() {
    std::vector<std::string> names = {
        "sounds/bgm",          "sounds/enternight", "sounds/balloon",      "sounds/beat",
        "sounds/uiopen",       "sounds/uiclose",    "sounds/getscore",     "sounds/lightgain",
        "sounds/push0",        "sounds/push1",      "sounds/release",      "sounds/gain",
        "sounds/slotsaward",   "sounds/slots12",    "sounds/slots3",       "sounds/loopfalltoken",
        "sounds/loopfallcoin", "sounds/cheer",      "sounds/looproulette", "sounds/freetime",
        "sounds/driftbottle",  "sounds/bigwiget",   "sounds/award"};
    for (int i = 0; i <= 3; ++i) names.push_back(fmt::format("sounds/drop{}", i));
    for (int i = 0; i <= 1; ++i) names.push_back(fmt::format("sounds/daypin{}", i));
    for (int i = 0; i <= 1; ++i) names.push_back(fmt::format("sounds/nightpin{}", i));
    for (int i = 0; i <= 2; ++i) names.push_back(fmt::format("sounds/collect{}", i));
    return names;
}

// True when the sprite's rectangle holds at least one visible pixel.
bool HasVisiblePixels(const Sprite& s) {
    // The rectangle is a region of a larger texture, so a row is as long as the texture, not the
    // sprite. The + 3 picks the alpha byte of a four byte pixel: at x 2, y 1 in a texture 256 wide
    // the index is (256 + 2) * 4 + 3 = 1035. Nothing is bounds checked, so the rectangle must lie
    // inside the texture.
    for (int y = s.rect.y; y < s.rect.y + s.rect.height; ++y)
        for (int x = s.rect.x; x < s.rect.x + s.rect.width; ++x)
            if (s.texture->rgba[(static_cast<size_t>(y) * s.texture->width + x) * 4 + 3] > 0) return true;
    return false;
}

}  // namespace

TEST(GameAssetNames, EverySpriteTheGameNamesResolvesAndIsVisible) {
    TPAtlasManager mgr;
    size_t count = 0;
    for (const AtlasNames& atlas : GameSprites()) {
        for (const std::string& name : atlas.sprites) {
            SpritePtr sprite = mgr.GetSprite(atlas.atlas, name);
            // Stops the test at a missing sprite, because the next check dereferences it.
            ASSERT_TRUE(sprite) << atlas.atlas << " / " << name;
            EXPECT_TRUE(HasVisiblePixels(*sprite)) << atlas.atlas << " / " << name << " is blank";
            ++count;
        }
    }
    // 66 is the sum over the atlases in list order: 11 + 6 + 4 + 24 + 9 + 6 + 3 + 3. Adding or
    // removing a name means changing this number too.
    EXPECT_EQ(count, 66u) << "the lists above shrank";
}

TEST(GameAssetNames, EverySoundTheGameNamesResolvesToAClip) {
    // Audio has to be open before clips are loaded. Offline mode is enough, since the clips are
    // only loaded and measured, not played.
    Audio::Open({AudioMode::Offline});
    for (const std::string& name : GameSounds()) {
        AudioClipPtr clip = Audio::LoadClip(name);
        ASSERT_TRUE(clip) << name;
        // The lower limit catches a clip that loads but holds next to no sound data.
        EXPECT_GT(clip->Length(), 0.05) << name;
    }
    Audio::Close();
}

}  // namespace tumbla
