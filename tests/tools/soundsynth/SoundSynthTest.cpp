/*
 * Checks synthesised sounds in two ways. The first test pairs each recipe in the source tree with
 * the WAV file of the same stem in the built assets, so those must exist beforehand. The others
 * write small recipes into a scratch folder, run the synthesiser and check its exit status and
 * output files. Samples are read as interleaved pairs, one value per channel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

namespace fs = std::filesystem;

// A missing file reads as empty input, on which parse throws and so fails the test.
nlohmann::json ReadJson(const fs::path& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

// A file that cannot be opened gives an empty string, so the caller needs its own check that it
// exists.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int RunSynth(const fs::path& recipes, const fs::path& out) {
    std::string command = std::string("'") + SOUNDSYNTH_EXE + "' '" + recipes.string() + "' '" +
                          out.string() + "' >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// Every shipped clip: its length is the recipe's, it is not silent, and a
// loop starts and ends near zero on a whole number of beats, so it repeats
// without a click or a stumble.
TEST(SoundSynth, EveryBuiltClipHasItsRecipeLengthAndLoopsJoinCleanly) {
    const fs::path recipes = fs::path(TUMBLA_SOURCE_DIR) / "assets/sounds/recipes";
    const fs::path built = fs::path(TUMBLA_BUILT_ASSET_DIR) / "sounds";
    int clips = 0, loops = 0;
    for (const auto& entry : fs::directory_iterator(recipes)) {
        if (entry.path().extension() != ".json") continue;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        nlohmann::json recipe = ReadJson(entry.path());
        std::string error;
        AudioClipPtr clip = AudioClip::LoadWav((built / (name + ".wav")).string(), name, &error);
        ASSERT_TRUE(clip) << error;
        ++clips;
        const double length = recipe["length"].get<double>();
        EXPECT_NEAR(static_cast<double>(clip->Frames()), length * AudioClip::kRate, 1.0);
        int peak = 0;
        // Widened to int before abs, as -32768 has no positive counterpart in 16 bits.
        for (std::int16_t s : clip->pcm) peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 8000) << "too quiet";
        if (!recipe.value("loop", false)) continue;
        ++loops;
        EXPECT_LE(length, 16.0) << "background loops stay short";
        // The index counts samples, so with two channels this covers two frames at each end. The
        // limit of 200 is about 0.6 percent of full scale.
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_LT(std::abs(int(clip->pcm[i])), 200) << "start sample " << i;
            EXPECT_LT(std::abs(int(clip->pcm[clip->pcm.size() - 1 - i])), 200) << "end sample " << i;
        }
        for (const auto& layer : recipe["layers"]) {
            if (layer.value("type", "") != "seq") continue;
            // At 120 bpm a length of 8 s gives 16 beats and passes, while 8.1 s gives 16.2 and
            // fails. The tolerance only absorbs rounding. A seq layer in a loop must carry bpm.
            double beats = length * layer["bpm"].get<double>() / 60.0;
            EXPECT_NEAR(beats, std::round(beats), 1e-9) << "a loop lasts whole beats";
        }
    }
    // Lower bounds, so an empty recipe folder cannot pass with nothing checked; adding clips needs
    // no change here.
    EXPECT_GE(clips, 34);
    EXPECT_GE(loops, 7);
}

TEST(SoundSynth, ToneHasItsPitchAndTheOutputIsDeterministic) {
    test::TempDir dir;
    fs::create_directories(dir.Path() / "in");
    std::ofstream(dir.Path() / "in/a440.json")
        << R"({"length": 1.0, "gain": 0.5, "layers": [{"type": "tone", "freq": 440, "duration": 1.0,
              "env": {"a": 0, "d": 0, "s": 1, "r": 0}}]})";
    ASSERT_EQ(RunSynth(dir.Path() / "in", dir.Path() / "out1"), 0);
    ASSERT_EQ(RunSynth(dir.Path() / "in", dir.Path() / "out2"), 0);
    EXPECT_EQ(ReadBytes(dir.Path() / "out1/a440.wav"), ReadBytes(dir.Path() / "out2/a440.wav"));

    AudioClipPtr clip = AudioClip::LoadWav((dir.Path() / "out1/a440.wav").string(), "a440");
    ASSERT_TRUE(clip);
    int crossings = 0, peak = 0;
    // Reads the first channel only, and starts at 1 because each sample is compared with the one
    // before it. Zero counts as positive. One second at 440 Hz has 440 cycles, hence 880
    // crossings.
    for (size_t f = 1; f < clip->Frames(); ++f) {
        crossings += (clip->pcm[(f - 1) * 2] < 0) != (clip->pcm[f * 2] < 0);
        peak = std::max(peak, std::abs(int(clip->pcm[f * 2])));
    }
    EXPECT_NEAR(crossings, 880, 4) << "two zero crossings per cycle";
    EXPECT_NEAR(peak, 0.5 * 32767, 40) << "normalised to the recipe gain";
}

TEST(SoundSynth, BadRecipeFailsTheBuildButOthersAreStillWritten) {
    test::TempDir dir;
    fs::create_directories(dir.Path() / "in");
    std::ofstream(dir.Path() / "in/good.json")
        << R"({"length": 0.1, "layers": [{"type": "noise", "duration": 0.05}]})";
    // Both broken recipes are valid JSON, so the failure has to come from their content: the layer
    // type here, the note below.
    std::ofstream(dir.Path() / "in/bad.json") << R"({"length": 0.1, "layers": [{"type": "kazoo"}]})";
    std::ofstream(dir.Path() / "in/notes.json")
        << R"({"length": 0.1, "layers": [{"type": "seq", "notes": "H9"}]})";
    EXPECT_EQ(RunSynth(dir.Path() / "in", dir.Path() / "out"), 1);
    EXPECT_TRUE(fs::exists(dir.Path() / "out/good.wav"));
    EXPECT_FALSE(fs::exists(dir.Path() / "out/bad.wav"));
    EXPECT_FALSE(fs::exists(dir.Path() / "out/notes.wav"));
}

}  // namespace tumbla
