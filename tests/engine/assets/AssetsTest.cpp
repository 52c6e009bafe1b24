/*
 * Exercises asset loading from resource path to finished object: path checks and extension lookup
 * first, then the text files, fonts and sprite atlases found through them. Some tests read the
 * built asset folder and so depend on the shipped content. Others write small files into a
 * temporary folder and point TUMBLA_ASSET_DIR at it for the length of the test. Bad input is
 * expected to give an empty result, with an error text or log line where one is checked, and not a
 * crash.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/assets/AssetLookup.h"
#include "engine/assets/Fonts.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/assets/TestBuiltAssets.h"
#include "engine/assets/TextAsset.h"
#include "engine/image/ImageCodec.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

// Points the asset folder somewhere else for the life of the object.
class ScopedAssetDir {
public:
    explicit ScopedAssetDir(const std::filesystem::path& dir) {
        // The old value is copied into a string before setenv, because the pointer from getenv may
        // no longer be valid after the variable changes.
        if (const char* old = std::getenv("TUMBLA_ASSET_DIR")) previous = old;
        setenv("TUMBLA_ASSET_DIR", dir.c_str(), 1);
    }
    ~ScopedAssetDir() { setenv("TUMBLA_ASSET_DIR", previous.c_str(), 1); }

private:
    std::string previous;
};

// Creates the parent folders first. The stream is a temporary, so the file is closed and complete
// when the function returns, and binary mode keeps the bytes as given.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

TEST(AssetLookup, RefusesPathsThatLeaveTheAssetFolder) {
    struct Case {
        const char* path;
        bool safe;
    };
    // Beyond absolute paths and "..", the refused forms include "." segments, empty segments from
    // a double or trailing slash, backslashes and control characters. The empty path is refused
    // too.
    const Case cases[] = {
        {"sounds/getscore", true},
        {"TextAssets/terms", true},
        {"a", true},
        {"", false},
        {"/etc/passwd", false},
        {"../secret", false},
        {"sounds/../../etc", false},
        {"sounds/./x", false},
        {"sounds//x", false},
        {"sounds/", false},
        {"sounds\\x", false},
        {"so\nunds", false},
    };
    for (const Case& c : cases) EXPECT_EQ(AssetLookup::IsSafeResourcePath(c.path), c.safe) << c.path;
}

TEST(AssetLookup, ResolvesTheFirstExtensionThatExists) {
    test::TempDir dir;
    ScopedAssetDir assets(dir.Path());
    WriteFile(dir.Path() / "TextAssets/note.bytes", "bytes");
    WriteFile(dir.Path() / "TextAssets/note.json", "json");
    // The order of this list decides: .txt is tried first and is missing, then .bytes is found, so
    // .json is not used although it exists as well.
    static constexpr std::array<std::string_view, 3> kExt{".txt", ".bytes", ".json"};
    auto found = AssetLookup::Resolve("TextAssets/note", kExt);
    ASSERT_TRUE(found);
    EXPECT_EQ(std::filesystem::path(*found).filename(), "note.bytes");
    EXPECT_FALSE(AssetLookup::Resolve("TextAssets/other", kExt));
    // A folder of the right name is not a file.
    std::filesystem::create_directories(dir.Path() / "TextAssets/folder.txt");
    EXPECT_FALSE(AssetLookup::Resolve("TextAssets/folder", kExt));
}

TEST(TextAsset, ShippedTermsAndLettersLoadByPathWithoutExtension) {
    auto terms = TextAsset::Load("TextAssets/terms");
    ASSERT_TRUE(terms);
    EXPECT_NE(terms->find("Terms of Use"), std::string::npos);
    auto letters = TextAsset::Load("TextAssets/drift_bottle_letter");
    ASSERT_TRUE(letters);
    // One letter per line, one line per drift bottle (38), no empty line.
    size_t lines = 1;
    // Counting starts at 1 because the last letter has no newline after it: 38 letters have 37
    // newlines. A newline at the very end fails the check just as two in a row do.
    for (size_t i = 0; i < letters->size(); ++i)
        if ((*letters)[i] == '\n') {
            ++lines;
            EXPECT_TRUE(i + 1 < letters->size() && (*letters)[i + 1] != '\n')
                << "empty letter after byte " << i;
        }
    EXPECT_EQ(lines, 38u);
}

TEST(TextAsset, StripsByteOrderMarkAndReportsMissingAssets) {
    test::TempDir dir;
    ScopedAssetDir assets(dir.Path());
    // The last hex escape stops at the h, which is not a hex digit. A text starting with a letter
    // from a to f would be swallowed into the escape.
    WriteFile(dir.Path() / "TextAssets/bom.txt", "\xEF\xBB\xBFhello");
    EXPECT_EQ(TextAsset::Load("TextAssets/bom").value_or(""), "hello");
    test::LogCapture log;
    EXPECT_FALSE(TextAsset::Load("TextAssets/none"));
    EXPECT_FALSE(TextAsset::Load("../TextAssets/bom"));
    EXPECT_TRUE(log.Contains("no text asset TextAssets/none"));
}

TEST(Fonts, EveryFaceIsFoundOnThisMachine) {
    for (FontFace face : {FontFace::Regular, FontFace::Bold, FontFace::Japanese}) {
        FontLookup font = Fonts::Find(face);
        ASSERT_TRUE(font) << font.error;
        EXPECT_TRUE(std::filesystem::is_regular_file(font.path)) << font.path;
    }
    // Pins the exact font file, so the machine running the tests needs DejaVu installed at this
    // path.
    EXPECT_EQ(Fonts::Find(FontFace::Regular).path, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
}

TEST(SpriteAtlas, LoadsSpritesThatShareTheirPage) {
    std::string error;
    auto atlas = SpriteAtlas::Load("SpriteAtlas/UIAtlas", &error);
    ASSERT_TRUE(atlas) << error;
    SpritePtr red = atlas->GetSprite("btn_red_162");
    SpritePtr grey = atlas->GetSprite("btn_grey_162");
    ASSERT_TRUE(red && grey);
    EXPECT_EQ(red->atlasName, "SpriteAtlas/UIAtlas");
    EXPECT_EQ(red->name, "btn_red_162");
    EXPECT_EQ(red->rect.width, 162);
    EXPECT_EQ(red->rect.height, 64);
    // Compares the texture handles, not the pixels: both sprites must point to the same loaded
    // page.
    EXPECT_EQ(red->texture, grey->texture) << "one decoded page for all sprites of the page";
    EXPECT_TRUE(red->IsSliced());
    // The panel background takes its nine-slice border from the SVG itself.
    SpritePtr panel = atlas->GetSprite("panel_bg");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->border, glm::vec4(40, 40, 40, 40));
    EXPECT_FALSE(atlas->GetSprite("no_such_sprite"));
}

TEST(SpriteAtlas, BrokenIndexesAreErrorsNotCrashes) {
    test::TempDir dir;
    ScopedAssetDir assets(dir.Path());
    // A valid 2x2 page for the cases that get past the page list.
    Image page;
    page.width = page.height = 2;
    // 2 * 2 pixels of 4 bytes each, all opaque white.
    page.rgba.assign(16, 255);
    std::filesystem::create_directories(dir.Path() / "Bad");
    ASSERT_TRUE(ImageCodec::SavePng(page, (dir.Path() / "Bad/P_0.png").string()));
    struct Case {
        const char* name;
        const char* index;
    };
    // One broken index per row. In RectOutsidePage the rect starts at 1 and is 2 wide, so it ends
    // at 3 on a page only 2 wide; in PageIndexTooBig the list has one page, so 0 is the only valid
    // index.
    const Case cases[] = {
        {"NotJson", "{"},
        {"NoPages", R"({"sprites": {}})"},
        {"MissingPage", R"({"pages": ["Gone_0.png"], "sprites": {}})"},
        {"PageOutsideFolder", R"({"pages": ["../x.png"], "sprites": {}})"},
        {"RectOutsidePage", R"({"pages": ["P_0.png"], "sprites": {"s": {"page": 0, "rect": [1, 1, 2, 2]}}})"},
        {"PageIndexTooBig", R"({"pages": ["P_0.png"], "sprites": {"s": {"page": 1, "rect": [0, 0, 1, 1]}}})"},
        {"RectNotNumbers",
         R"({"pages": ["P_0.png"], "sprites": {"s": {"page": 0, "rect": ["a", 0, 1, 1]}}})"},
    };
    for (const Case& c : cases) {
        WriteFile(dir.Path() / "Bad" / (std::string(c.name) + ".atlas.json"), c.index);
        // A fresh string for each row, so a message left over from the row before cannot satisfy
        // the check.
        std::string error;
        EXPECT_FALSE(SpriteAtlas::Load(std::string("Bad/") + c.name, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    std::string error;
    EXPECT_FALSE(SpriteAtlas::Load("Bad/Absent", &error));
    // An index that does not exist has its own message, which names the atlas as the caller asked
    // for it.
    EXPECT_EQ(error, "no atlas Bad/Absent");
}

}  // namespace tumbla
