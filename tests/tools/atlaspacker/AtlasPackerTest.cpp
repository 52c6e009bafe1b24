/*
 * Runs the built atlas packer on SVG files written to a scratch folder, checks its exit status and
 * loads successful results back through SpriteAtlas. The fixture points TUMBLA_ASSET_DIR at the
 * scratch folder's out directory, so the packer has to write there for SpriteAtlas::Load to find
 * an atlas. A source folder's path below src becomes the atlas name, such as Test/A.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/assets/SpriteAtlas.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

namespace fs = std::filesystem;

// Gives the packer's exit status, or -1 when it did not exit normally, for example on a signal.
// The single quotes let paths contain spaces.
int RunPacker(const fs::path& root, const fs::path& out, const fs::path& sheet) {
    std::string command = std::string("'") + ATLASPACKER_EXE + "' '" + root.string() + "' '" + out.string() +
                          "' '" + sheet.string() + "' >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The extra text lands inside the root tag, so it must begin with a space.
void WriteSvg(const fs::path& path, int w, int h, const std::string& fill, const std::string& extra = "") {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "<svg xmlns='http://www.w3.org/2000/svg' width='" << w << "' height='" << h << "'"
                        << extra << "><rect width='" << w << "' height='" << h << "' fill='" << fill
                        << "'/></svg>";
}

// Offsets count from the sprite's top-left corner. In the first test red packs at (52, 2) on a
// page 74 wide, so its first pixel starts at byte (2 * 74 + 52) * 4 = 800.
const std::uint8_t* Pixel(const Sprite& s, int dx, int dy) {
    return &s.texture->rgba[(static_cast<size_t>(s.rect.y + dy) * s.texture->width + s.rect.x + dx) * 4];
}

bool Overlap(const PixelRect& a, const PixelRect& b) {
    // Edges that merely touch do not overlap: x 0 with width 10 against x 10 asks for 10 < 10.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

class AtlasPackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("TUMBLA_ASSET_DIR")) previous = old;
        setenv("TUMBLA_ASSET_DIR", (dir.Path() / "out").c_str(), 1);
    }
    void TearDown() override { setenv("TUMBLA_ASSET_DIR", previous.c_str(), 1); }
    test::TempDir dir;
    std::string previous;
};

}  // namespace

TEST_F(AtlasPackerTest, SpritesKeepTheirPixelsPivotAndBorders) {
    const fs::path src = dir.Path() / "src/Test/A";
    WriteSvg(src / "red.svg", 20, 10, "#ff0000");
    std::ofstream(src / "red.json") << R"({"border": [3, 2, 3, 2], "pivot": [0.25, 0.75]})";
    // One attribute in single quotes and one in double, since ReadAttribute looks for each form
    // separately.
    WriteSvg(src / "blue.svg", 30, 30, "#0000ff", " data-pivot='0 1' data-border=\"1 2 3 4\"");
    WriteSvg(src / "big.svg", 8, 8, "#00ff00");
    std::ofstream(src / "big.json") << R"({"scale": 2})";
    ASSERT_EQ(RunPacker(dir.Path() / "src", dir.Path() / "out", dir.Path() / "sheet.png"), 0);
    EXPECT_TRUE(fs::exists(dir.Path() / "sheet.png"));

    std::string error;
    auto atlas = SpriteAtlas::Load("Test/A", &error);
    ASSERT_TRUE(atlas) << error;
    SpritePtr red = atlas->GetSprite("red"), blue = atlas->GetSprite("blue"), big = atlas->GetSprite("big");
    ASSERT_TRUE(red && blue && big);
    EXPECT_EQ(red->rect.width, 20);
    EXPECT_EQ(red->rect.height, 10);
    EXPECT_EQ(big->rect.width, 16) << "scale renders the SVG larger";
    EXPECT_FALSE(Overlap(red->rect, blue->rect));
    EXPECT_FALSE(Overlap(red->rect, big->rect));
    EXPECT_FALSE(Overlap(blue->rect, big->rect));
    // First and last pixel of the 20 by 10 sprite; a rectangle shifted by one would hit
    // transparent padding at one of them.
    for (auto [dx, dy] : {std::pair{0, 0}, {19, 9}}) {
        const std::uint8_t* p = Pixel(*red, dx, dy);
        EXPECT_EQ(p[0], 255);
        EXPECT_EQ(p[2], 0);
        EXPECT_EQ(p[3], 255);
    }
    EXPECT_EQ(Pixel(*blue, 15, 15)[2], 255);
    EXPECT_EQ(red->pivot, glm::vec2(0.25f, 0.75f)) << "the sidecar";
    EXPECT_EQ(red->border, glm::vec4(3, 2, 3, 2));
    EXPECT_EQ(blue->pivot, glm::vec2(0, 1)) << "attributes on the SVG root";
    EXPECT_EQ(blue->border, glm::vec4(1, 2, 3, 4));
    EXPECT_EQ(big->pivot, glm::vec2(0.5f, 0.5f)) << "default pivot is the centre";
    EXPECT_FALSE(big->IsSliced());
}

TEST_F(AtlasPackerTest, SpritesThatDoNotFitOnePageSpillOntoMorePages) {
    const fs::path src = dir.Path() / "src/Many";
    // Five sprites fit a shelf (a sixth needs 1012 + 202 > 1024) and ten shelves a page, so 50
    // fill the first page and 10 go to the second.
    for (int i = 0; i < 60; ++i) WriteSvg(src / ("s" + std::to_string(i) + ".svg"), 200, 200, "#336699");
    ASSERT_EQ(RunPacker(dir.Path() / "src", dir.Path() / "out", dir.Path() / "sheet.png"), 0);
    auto atlas = SpriteAtlas::Load("Many");
    ASSERT_TRUE(atlas);
    EXPECT_GE(atlas->Pages().size(), 2u);
    std::vector<SpritePtr> sprites;
    for (const auto& name : atlas->SpriteNames()) sprites.push_back(atlas->GetSprite(name));
    ASSERT_EQ(sprites.size(), 60u);
    for (size_t i = 0; i < sprites.size(); ++i) {
        for (size_t j = i + 1; j < sprites.size(); ++j) {
            // Sprites on different pages may share coordinates.
            if (sprites[i]->texture != sprites[j]->texture) continue;
            EXPECT_FALSE(Overlap(sprites[i]->rect, sprites[j]->rect))
                << sprites[i]->name << " " << sprites[j]->name;
        }
    }
}

TEST_F(AtlasPackerTest, BrokenSvgFailsTheBuild) {
    const fs::path src = dir.Path() / "src/Bad";
    fs::create_directories(src);
    // The root tag is never closed, so Rasterise throws and main returns 1; a usage error would
    // give 2.
    std::ofstream(src / "broken.svg") << "<svg xmlns='http://www.w3.org/2000/svg' width='10'";
    EXPECT_EQ(RunPacker(dir.Path() / "src", dir.Path() / "out", dir.Path() / "sheet.png"), 1);
}

}  // namespace tumbla
