/*
 * Checks how the atlas manager caches sprites, atlases and loose textures, and what it forgets on
 * unloading. A loader that counts its calls is passed in, so a case can tell a cached answer from
 * a fresh load. Failures are told apart too: a missing atlas is tried again, while a missing
 * sprite inside a loaded atlas is remembered.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/assets/TestBuiltAssets.h"
#include "engine/image/ImageCodec.h"
#include "game/presentation/TPAtlasManager.h"
#include "support/TestSupport.h"

namespace tumbla {

namespace {

// The real loader, counting how often it is asked for each atlas.
struct CountingLoader {
    std::map<std::string, int> calls;
    TPAtlasManager::AtlasLoader Loader() {
        return [this](const std::string& path, std::string* error) {
            ++calls[path];
            return SpriteAtlas::Load(path, error);
        };
    }
};

}  // namespace

TEST(TPAtlasManager, GetSpriteTwiceLoadsTheAtlasOnceAndReturnsTheSameSprite) {
    CountingLoader counter;
    TPAtlasManager mgr(counter.Loader());
    SpritePtr first = mgr.GetSprite("SpriteAtlas/LightAtlas", "lighthouse01");
    SpritePtr second = mgr.GetSprite("SpriteAtlas/LightAtlas", "lighthouse01");
    SpritePtr other = mgr.GetSprite("SpriteAtlas/LightAtlas", "lighthouse02");
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
    // Three lookups of two sprites cost one load, so a second sprite comes from the atlas already
    // held.
    EXPECT_EQ(counter.calls["SpriteAtlas/LightAtlas"], 1);
    EXPECT_TRUE(mgr.IsAtlasLoaded("SpriteAtlas/LightAtlas"));
}

TEST(TPAtlasManager, MissingAtlasLogsTheErrorLineAndIsRetriedNextTime) {
    CountingLoader counter;
    TPAtlasManager mgr(counter.Loader());
    test::LogCapture log;
    log.Expect("[TPAtlasManager] GetSprteError:");
    EXPECT_FALSE(mgr.GetSprite("SpriteAtlas/NoSuchAtlas", "btn"));
    EXPECT_TRUE(log.Contains("[TPAtlasManager] GetSprteError:SpriteAtlas/NoSuchAtlas, btn"));
    // The second request reaches the loader again, so an atlas that appears later can still be
    // found.
    EXPECT_FALSE(mgr.GetSprite("SpriteAtlas/NoSuchAtlas", "btn"));
    EXPECT_EQ(counter.calls["SpriteAtlas/NoSuchAtlas"], 2) << "a failed atlas is not remembered";
}

TEST(TPAtlasManager, MissingSpriteIsLoggedOnceAndRememberedAsAMiss) {
    TPAtlasManager mgr;
    test::LogCapture log;
    log.Expect("GetSprteError:SpriteAtlas/UIAtlas, nope");
    EXPECT_FALSE(mgr.GetSprite("SpriteAtlas/UIAtlas", "nope"));
    EXPECT_FALSE(mgr.GetSprite("SpriteAtlas/UIAtlas", "nope"));
    int lines = 0;
    // Each matching line adds 1 through the bool; the second lookup must return null without
    // logging again.
    for (const auto& line : log.Lines()) lines += line.find("GetSprteError") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST(TPAtlasManager, UnloadForgetsTheAtlasButKeepsHandedOutSprites) {
    CountingLoader counter;
    TPAtlasManager mgr(counter.Loader());
    SpritePtr white = mgr.GetSprite("SpriteAtlas/UIAtlas", "white");
    ASSERT_TRUE(white);
    mgr.UnloadAtlas("SpriteAtlas/UIAtlas");
    EXPECT_FALSE(mgr.IsAtlasLoaded("SpriteAtlas/UIAtlas"));
    // The sprite cache is separate from the atlas table: the same pointer comes back and the load
    // count stays at 1.
    EXPECT_EQ(mgr.GetSprite("SpriteAtlas/UIAtlas", "white"), white) << "cached sprites stay";
    EXPECT_EQ(counter.calls["SpriteAtlas/UIAtlas"], 1);
    ASSERT_TRUE(white->texture);
    EXPECT_GT(white->texture->width, 0) << "the page lives as long as a sprite uses it";

    test::LogCapture log;
    // The atlas is already gone, so a repeated unload only logs.
    mgr.UnloadAtlas("SpriteAtlas/UIAtlas");
    EXPECT_TRUE(log.Contains("can not find SpriteAtlas/UIAtlas to be unload"));
    mgr.LoadAtlas("SpriteAtlas/SlotsAtlas");
    mgr.LoadAtlas("SpriteAtlas/RouletteAtlas");
    mgr.UnloadAllAtlas();
    EXPECT_FALSE(mgr.IsAtlasLoaded("SpriteAtlas/SlotsAtlas"));
    EXPECT_FALSE(mgr.IsAtlasLoaded("SpriteAtlas/RouletteAtlas"));
}

TEST(TPAtlasManager, LooseTexturesLoadByFolderCaseInsensitively) {
    test::TempDir dir;
    const std::string previous = std::getenv("TUMBLA_ASSET_DIR");
    // The asset root has to point at the temporary folder before textures are requested; the old
    // value is put back at the end.
    setenv("TUMBLA_ASSET_DIR", dir.DataPath().c_str(), 1);
    std::filesystem::create_directories(dir.Path() / "avatars");
    Image pixel;
    pixel.width = pixel.height = 1;
    pixel.rgba = {1, 2, 3, 255};
    ASSERT_TRUE(ImageCodec::SavePng(pixel, (dir.Path() / "avatars/face.png").string()));

    TPAtlasManager mgr;
    ImagePtr face = mgr.GetTexture("Avatars", "face");
    ASSERT_TRUE(face);
    EXPECT_EQ(face->rgba[0], 1);
    EXPECT_EQ(mgr.GetTexture("AVATARS", "face"), face) << "loaded once, shared";
    EXPECT_FALSE(mgr.GetTexture("avatars", "other"));
    {
        // The capture lives in its own block, so it covers just the lookup of the missing folder.
        test::LogCapture log;
        EXPECT_FALSE(mgr.GetTexture("Nothing", "x"));
        EXPECT_TRUE(log.Contains("can't load find atlas Nothing"));
    }
    mgr.UnloadTexture("AVATARS");
    // The folder's content is swapped after the unload. The name other was a miss before, so
    // finding it now proves that neither the old listing nor the miss was kept.
    std::filesystem::remove(dir.Path() / "avatars/face.png");
    ASSERT_TRUE(ImageCodec::SavePng(pixel, (dir.Path() / "avatars/other.png").string()));
    EXPECT_TRUE(mgr.GetTexture("avatars", "other")) << "unloaded folders are read again";
    setenv("TUMBLA_ASSET_DIR", previous.c_str(), 1);
}

}  // namespace tumbla
