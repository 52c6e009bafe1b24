/*
 * Checks the mixer by what comes out of it: clips with known sample values are played, the mix is
 * captured, and single samples are compared with the computed result. In Offline mode nothing
 * sounds until Audio::Update advances the time, so positions can be checked to the frame. In
 * Device mode SDL's dummy driver mixes on its own thread, so those tests wait for samples with a
 * limit. The mixer is shared by all sources, which is why the fixture closes it after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/assets/TestBuiltAssets.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Limiter.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

constexpr int kRate = AudioClip::kRate;

// A scratch asset folder holding two test clips, with the mixer closed again
// at the end:
//   sounds/dc    0.25 s of the constant 10000 (mixing gains read off directly)
//   sounds/ramp  0.25 s whose frame i holds the value i (positions read off)
//   sounds/loud  0.25 s of the constant 25000 (one loud effect, under the ceiling)
class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied before the variable is overwritten, so TearDown can put the old folder back for
        // the next test.
        if (const char* old = std::getenv("TUMBLA_ASSET_DIR")) previousAssets = old;
        setenv("TUMBLA_ASSET_DIR", dir.DataPath().c_str(), 1);
        std::filesystem::create_directories(dir.Path() / "sounds");
        // The samples are interleaved stereo: kRate / 4 frames of two samples each make a quarter
        // of a second.
        std::vector<std::int16_t> dc(kRate / 4 * 2, 10000), ramp;
        // Both channels of a frame hold its index. This works only while kRate / 4 fits in 16
        // bits, that is for a kRate below 131072.
        for (int i = 0; i < kRate / 4; ++i) ramp.insert(ramp.end(), {std::int16_t(i), std::int16_t(i)});
        ASSERT_TRUE(Audio::WriteWav((dir.Path() / "sounds/dc.wav").string(), dc));
        ASSERT_TRUE(Audio::WriteWav((dir.Path() / "sounds/ramp.wav").string(), ramp));
        ASSERT_TRUE(Audio::WriteWav((dir.Path() / "sounds/loud.wav").string(),
                                    std::vector<std::int16_t>(kRate / 4 * 2, 25000)));
    }
    void TearDown() override {
        // Closes the mixer before the asset folder goes back, so the next test opens it afresh in
        // the mode it needs.
        Audio::Close();
        setenv("TUMBLA_ASSET_DIR", previousAssets.c_str(), 1);
    }

    // Advances the mixer like a 60 fps game for `seconds`.
    static void Run(double seconds) {
        // The last step is cut to what is left: 0.11 s gives six steps of 1/60 s and one of 0.01
        // s. The small margin keeps rounding in the sum from adding one more tiny step.
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) Audio::Update(std::min(1.0 / 60, seconds - t));
    }
    // Frame n has its left sample at index 2n. at() throws past the end, so a capture that is too
    // short fails the test instead of reading stray memory.
    static std::int16_t Left(const std::vector<std::int16_t>& s, size_t frame) { return s.at(frame * 2); }

    test::TempDir dir;
    std::string previousAssets;
};

}  // namespace

TEST_F(AudioFixture, DeviceThatCannotOpenLeavesTheGameSilentWithOneLogLine) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    std::string previousDriver = driver ? driver : "";
    // SDL has no driver of this name, so opening the device has to fail on any machine.
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    test::LogCapture log;
    EXPECT_EQ(Audio::Open({AudioMode::Device}), AudioMode::Silent);
    // Put back right after the open, as the other tests in this process need the dummy driver.
    setenv("SDL_AUDIODRIVER", previousDriver.c_str(), 1);
    int lines = 0;
    for (const auto& line : log.Lines()) lines += line.find("[Audio] no audio device") != std::string::npos;
    EXPECT_EQ(lines, 1);

    // Everything still works, it just makes no sound.
    AudioClipPtr clip = Audio::LoadClip("sounds/dc");
    ASSERT_TRUE(clip);
    AudioSource source;
    source.SetClip(clip);
    source.Play();
    source.PlayOneShot(clip);
    // In silent mode playing takes no voice, so a source does not report that it is playing and
    // nothing is left to stop.
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(Audio::ActiveVoices(), 0);
    Audio::BeginCapture();
    Run(0.1);
    EXPECT_TRUE(Audio::EndCapture().empty());
}

TEST_F(AudioFixture, DummyDeviceOpensAndTracksPlayPauseStop) {
    ASSERT_EQ(Audio::Open({AudioMode::Device}), AudioMode::Device) << "tests run with SDL_AUDIODRIVER=dummy";
    AudioSource source;
    source.SetClip(Audio::LoadClip("sounds/dc"));
    // The dummy device runs in real time, so without the loop the 0.25 s clip could end by itself
    // between two checks.
    source.SetLoop(true);
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(Audio::ActiveVoices(), 1);
    source.Pause();
    // Paused and stopped are different states: a paused source is no longer playing, but it can go
    // on with UnPause.
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(source.IsPaused());
    source.UnPause();
    EXPECT_TRUE(source.IsPlaying());
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(Audio::ActiveVoices(), 0);
}

TEST_F(AudioFixture, DeviceCaptureRecordsWhatSdlMixerPlaysAtTheSourceVolume) {
    ASSERT_EQ(Audio::Open({AudioMode::Device}), AudioMode::Device);
    AudioSource source;
    source.SetClip(Audio::LoadClip("sounds/dc"));
    source.SetLoop(true);
    source.SetVolume(0.5f);
    // Started before Play, so the first buffer that contains the clip is not missed.
    Audio::BeginCapture();
    source.Play();
    // The dummy driver mixes on its own thread in real time: wait (bounded)
    // until a buffer with the clip in it has gone by.
    std::vector<std::int16_t> mix;
    // At most 200 tries of 10 ms, about 2 s. Each try ends the capture and begins a new one, so
    // mix holds only the latest piece when the loop stops.
    for (int i = 0; i < 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        mix = Audio::EndCapture();
        if (std::count(mix.begin(), mix.end(), 5000) > 0) break;
        Audio::BeginCapture();
    }
    EXPECT_GT(std::count(mix.begin(), mix.end(), 5000), 0) << "10000 at half volume";
    // Nothing but silence and the exact half level may appear, so a fade or a rounding error in
    // the volume would show up here.
    EXPECT_EQ(std::count_if(mix.begin(), mix.end(), [](std::int16_t v) { return v != 0 && v != 5000; }), 0);
}

TEST_F(AudioFixture, OneShotShowsInTheRenderAtItsVolumeForExactlyItsLength) {
    ASSERT_EQ(Audio::Open({AudioMode::Offline}), AudioMode::Offline);
    AudioSource source;
    source.SetVolume(0.5f);
    Audio::BeginCapture();
    Run(0.1);
    // No clip was set on the source: the one-shot brings its own, but the volume of the source
    // still applies to it.
    source.PlayOneShot(Audio::LoadClip("sounds/dc"));
    Run(0.5);
    std::vector<std::int16_t> mix = Audio::EndCapture();
    ASSERT_TRUE(Audio::WriteWav((dir.Path() / "render.wav").string(), mix));  // for a listener, when it fails

    // 0.1 s before the sound plus 0.5 s from its start make 0.6 s of stereo samples. The clip
    // fills 0.1 s to 0.35 s of that.
    ASSERT_EQ(mix.size(), size_t(kRate * 6 / 10 * 2));
    const size_t start = kRate / 10, length = kRate / 4;
    EXPECT_EQ(Left(mix, start - 1), 0);
    EXPECT_EQ(Left(mix, start), 5000);
    EXPECT_EQ(Left(mix, start + length - 1), 5000);
    EXPECT_EQ(Left(mix, start + length), 0) << "a one-shot ends with its clip";
    EXPECT_EQ(Audio::ActiveVoices(), 0);
}

TEST_F(AudioFixture, PauseHoldsThePositionAndLoopsWrapUntilStopped) {
    ASSERT_EQ(Audio::Open({AudioMode::Offline}), AudioMode::Offline);
    AudioSource source;
    source.SetClip(Audio::LoadClip("sounds/ramp"));
    source.SetLoop(true);
    // The recording covers four stretches: playing until 0.1 s, paused until 0.2 s, playing until
    // 0.7 s and stopped until 0.8 s. Since each sample of the ramp holds its own frame index, a
    // value read from the mix is a position in the clip.
    Audio::BeginCapture();
    source.Play();
    Run(0.1);
    source.Pause();
    Run(0.1);
    source.UnPause();
    Run(0.5);
    source.Stop();
    Run(0.1);
    std::vector<std::int16_t> mix = Audio::EndCapture();

    const size_t tenth = kRate / 10, clip = kRate / 4;
    EXPECT_EQ(Left(mix, tenth - 1), std::int16_t(tenth - 1));
    EXPECT_EQ(Left(mix, tenth), 0) << "paused";
    EXPECT_EQ(Left(mix, 2 * tenth - 1), 0);
    EXPECT_EQ(Left(mix, 2 * tenth), std::int16_t(tenth)) << "resumes where it paused";
    // At the resume 0.1 s of the 0.25 s clip has been played, so 0.15 s is left and the loop
    // starts over at 0.2 + 0.15 = 0.35 s.
    const size_t wrap = 2 * tenth + (clip - tenth);
    EXPECT_EQ(Left(mix, wrap - 1), std::int16_t(clip - 1));
    EXPECT_EQ(Left(mix, wrap), 0) << "loops back to its first frame";
    // The zero before this could also be silence; a 1 right after it shows that the clip has
    // started again.
    EXPECT_EQ(Left(mix, wrap + 1), 1);
    // From 0.35 s to 0.7 s is one full round of 0.25 s plus 0.1 s, and the remainder takes off the
    // full round.
    EXPECT_EQ(Left(mix, 7 * tenth - 1), std::int16_t((7 * tenth - 1 - wrap) % clip));
    EXPECT_EQ(Left(mix, 7 * tenth + 1), 0) << "stopped";
    EXPECT_EQ(Left(mix, 8 * tenth - 1), 0);
}

TEST_F(AudioFixture, BusVolumesAndMuteScaleWhatPlays) {
    ASSERT_EQ(Audio::Open({AudioMode::Offline}), AudioMode::Offline);
    MusicSource music;
    music.SetClip(Audio::LoadClip("sounds/dc"));
    AudioSource effect;
    effect.SetClip(Audio::LoadClip("sounds/dc"));
    effect.SetLoop(true);
    effect.SetVolume(0.2f);
    music.Play();
    effect.Play();
    struct Step {
        float music, effects;
        bool muted;
        std::int16_t expected;
    };
    // The effect has a volume of 0.2 of its own, so it adds 2000 at full bus volume. In the row
    // with 1.5 the music stays at 10000 and the effect halves to 1000; without the clamp the sum
    // would be 16000. Later rows expect both sounds back, so a bus at zero must not end its
    // voices.
    const Step steps[] = {
        {1.0f, 1.0f, false, 12000},                             // 10000 + 0.2 * 10000
        {0.5f, 1.0f, false, 7000},  {0.0f, 1.0f, false, 2000},  // music off, effects unaffected
        {1.0f, 0.0f, false, 10000},                             // effects off, music unaffected
        {1.5f, 0.5f, false, 11000},                             // out-of-range volume is clamped to 1
        {1.0f, 1.0f, true, 0},
    };
    for (const Step& s : steps) {
        Audio::SetBusVolume(AudioBus::Music, s.music);
        Audio::SetBusVolume(AudioBus::Effects, s.effects);
        Audio::SetMuted(s.muted);
        Audio::BeginCapture();
        Audio::Update(0.01);
        auto mix = Audio::EndCapture();
        ASSERT_FALSE(mix.empty());
        // The last sample is read, so what counts is the level the mixer has reached by the end of
        // the step.
        EXPECT_EQ(mix.back(), s.expected)
            << "music " << s.music << " effects " << s.effects << " muted " << s.muted;
    }
    EXPECT_TRUE(music.Loop()) << "music loops by default";
}

// A crowd of effects at once (a shower of coins) is limited below full scale
// instead of clipping; one loud effect alone passes bit for bit, and after a
// crowd the gain comes back, so the next lone effect is as loud as ever.
TEST_F(AudioFixture, ManyEffectsAtOnceStayBelowFullScaleAndOneAloneIsUntouched) {
    ASSERT_EQ(Audio::Open({AudioMode::Offline}), AudioMode::Offline);
    AudioSource source;
    struct Step {
        const char* clip;
        int voices;
        int lowest, highest;  // over the clip's whole length
    };
    // Lowest and highest are equal in each row, so every sample of the clip must have that value.
    // For the eight voices this means the very first sample is already held down, with no
    // overshoot while the limiter reacts.
    const Step steps[] = {
        {"sounds/loud", 1, 25000, 25000},                        // alone: as it is
        {"sounds/dc", 8, Limiter::kCeiling, Limiter::kCeiling},  // 80000 summed: held at the ceiling
        {"sounds/dc", 2, 20000, 20000},                          // under the ceiling: as it is
        {"sounds/loud", 1, 25000, 25000},
    };
    // One recording: each step's sounds, then 1.5 s of silence.
    const size_t length = kRate / 4, gap = kRate * 3 / 2;
    Audio::BeginCapture();
    for (const Step& step : steps) {
        // One source can play several one-shots at the same time; they add up instead of replacing
        // each other.
        for (int i = 0; i < step.voices; ++i) source.PlayOneShot(Audio::LoadClip(step.clip));
        // A single update as long as the clip, so all voices of the step start and end together.
        Audio::Update(0.25);
        Run(1.5);
    }
    const std::vector<std::int16_t> mix = Audio::EndCapture();
    ASSERT_EQ(mix.size(), std::size(steps) * (length + gap) * 2);
    for (size_t i = 0; i < std::size(steps); ++i) {
        // Each step takes 0.25 + 1.5 = 1.75 s, so step 1 begins at 1.75 s and step 2 at 3.5 s; the
        // factor 2 turns frames into samples.
        const auto from = mix.begin() + static_cast<std::ptrdiff_t>(i * (length + gap) * 2);
        const auto [lo, hi] = std::minmax_element(from, from + static_cast<std::ptrdiff_t>(length * 2));
        EXPECT_EQ(*lo, steps[i].lowest) << "step " << i << ": " << steps[i].voices << " x " << steps[i].clip;
        EXPECT_EQ(*hi, steps[i].highest) << "step " << i << ": " << steps[i].voices << " x " << steps[i].clip;
        EXPECT_EQ(*std::max_element(from + static_cast<std::ptrdiff_t>(length * 2),
                                    from + static_cast<std::ptrdiff_t>((length + gap) * 2)),
                  0)
            << "step " << i << " ends with its sounds";
    }
}

TEST_F(AudioFixture, TheDeviceMixOfManyEffectsIsLimitedBelowFullScale) {
    ASSERT_EQ(Audio::Open({AudioMode::Device}), AudioMode::Device);
    std::vector<AudioSource> sources(8);
    for (AudioSource& source : sources) {
        source.SetClip(Audio::LoadClip("sounds/dc"));
        source.SetLoop(true);
    }
    Audio::BeginCapture();
    for (AudioSource& source : sources) source.Play();
    // 8 x 10000 summed: wait (bounded) for a few buffers of it from the
    // dummy driver's thread.
    std::vector<std::int16_t> mix;
    // Unlike the half-volume test above, the pieces are collected here, until 4096 samples at the
    // ceiling have been seen or about 2 s have passed. A buffer lost between ending one capture
    // and beginning the next does no harm, as only counts and the peak are checked.
    for (int i = 0; i < 200 && std::count(mix.begin(), mix.end(), Limiter::kCeiling) < 4096; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::int16_t> more = Audio::EndCapture();
        mix.insert(mix.end(), more.begin(), more.end());
        Audio::BeginCapture();
    }
    for (AudioSource& source : sources) source.Stop();
    ASSERT_FALSE(mix.empty());
    EXPECT_GE(std::count(mix.begin(), mix.end(), Limiter::kCeiling), 4096) << "held at the ceiling";
    // The sources are started one by one while the device thread is mixing, so lower sums may come
    // first. That is why the whole recording is checked only against the upper limit.
    EXPECT_LE(*std::max_element(mix.begin(), mix.end()), Limiter::kCeiling) << "never over it";
}

TEST_F(AudioFixture, ClipsAreCachedAndMissingOnesAreReportedOnce) {
    Audio::Open({AudioMode::Offline});
    // Compares the pointers: the second load must return the same clip object, not an equal copy.
    EXPECT_EQ(Audio::LoadClip("sounds/dc"), Audio::LoadClip("sounds/dc"));
    EXPECT_NEAR(Audio::LoadClip("sounds/dc")->Length(), 0.25, 1e-9);
    test::LogCapture log;
    EXPECT_FALSE(Audio::LoadClip("sounds/none"));
    EXPECT_FALSE(Audio::LoadClip("sounds/none"));
    // A path that leaves the asset folder is refused. Its name differs from the one counted below,
    // so it does not change the count.
    EXPECT_FALSE(Audio::LoadClip("../sounds/dc"));
    int lines = 0;
    for (const auto& line : log.Lines())
        lines += line.find("cannot load clip sounds/none") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST_F(AudioFixture, MoreSoundsThanVoicesDropsTheExtraOnesWithAWarning) {
    Audio::Open({AudioMode::Offline});
    AudioClipPtr clip = Audio::LoadClip("sounds/dc");
    AudioSource source;
    test::LogCapture log;
    // One sound more than there are voices, so the last one finds none free and is dropped; the
    // sounds already playing are kept.
    for (int i = 0; i < Voices::kCount + 1; ++i) source.PlayOneShot(clip, 0.01f);
    EXPECT_EQ(Audio::ActiveVoices(), Voices::kCount);
    EXPECT_TRUE(log.Contains("all voices busy"));
    // Stop ends all one-shots the source started, not only the latest one.
    source.Stop();
    EXPECT_EQ(Audio::ActiveVoices(), 0);
    // Freed voices are usable again, and a stale handle does not reach them.
    AudioSource other;
    other.SetClip(clip);
    other.Play();
    EXPECT_TRUE(other.IsPlaying());
    // The source had used every voice, so the one playing now was once its own. A second Stop must
    // recognise that the voice has passed to another source.
    source.Stop();
    EXPECT_TRUE(other.IsPlaying());
}

}  // namespace tumbla
