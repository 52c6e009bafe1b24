/*
 * Drives the sound manager frame by frame on an offline mixer and judges it by the recorded
 * samples, the count of started effects and the list of running loops. World, timers and mixer
 * advance by one fixed time step, so a run can be repeated sample for sample and two recordings
 * subtracted. Most cases call the manager directly; the last goes through the doors that the
 * board, the interface and the player state use. Volumes persist in the preferences, which is why
 * these are reopened around each case.
 */
#include "game/presentation/SoundManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include <nlohmann/json.hpp>

#include "engine/app/AutomationDriver.h"
#include "engine/audio/Audio.h"
#include "engine/core/AppHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UiSound.h"
#include "game/board/BoardDoors.h"
#include "game/state/ServerSeams.h"
#include "game/core/DataHub.h"
#include "game/core/GlobalData.h"
#include "game/core/TimerManager.h"
#include "game/presentation/SoundStartup.h"
#include "game/presentation/UtilSound.h"
#include "game/state/UserData.h"
#include "support/TestSupport.h"

namespace tumbla {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kRate = AudioClip::kRate;

using Mix = std::vector<std::int16_t>;

// Largest absolute sample of the mix between two times (seconds).
int Peak(const Mix& mix, double from, double to) {
    // Two samples make up one moment of the mix, so the time is cut to whole moments before
    // doubling and the index stays even. Both ends are clamped, so a window past the end of the
    // recording is empty and yields 0.
    const size_t a = std::min(mix.size(), size_t(from * kRate) * 2);
    const size_t b = std::min(mix.size(), size_t(to * kRate) * 2);
    int peak = 0;
    // Widening to int before abs matters for -32768, whose magnitude does not fit in 16 bits.
    for (size_t i = a; i < b; ++i) peak = std::max(peak, std::abs(int(mix[i])));
    return peak;
}

// Largest absolute difference of two mixes between two times.
int PeakDiff(const Mix& x, const Mix& y, double from, double to) {
    const size_t a = size_t(from * kRate) * 2;
    // The shorter mix limits the range; a start beyond it skips the loop and yields 0. Samples are
    // subtracted as int because a difference can reach 65535.
    const size_t b = std::min({x.size(), y.size(), size_t(to * kRate) * 2});
    int peak = 0;
    for (size_t i = a; i < b; ++i) peak = std::max(peak, std::abs(int(x[i]) - int(y[i])));
    return peak;
}

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefs::Reset();  // reopened in this test's data folder
        // Offline mode makes the mix advance by the time passed to Audio::Update, so results do
        // not depend on the machine's clock.
        ASSERT_EQ(Audio::Open({AudioMode::Offline}), AudioMode::Offline);
        sound = Make();
    }
    void TearDown() override {
        // The manager leaves the world first, while the mixer and the timers are still there; the
        // shared state is reset after that and the mixer closed near the end.
        if (sound) host.GetWorld().Destroy(sound->Owner());
        host.Step();
        TimerManager::ResetForTests();
        DataHub::ResetForTests();
        SoundStartup::ResetForTests();
        UserData::ResetForTests();
        ResetBoardDoorsForTests();
        GlobalData::ResetForTests();
        Audio::Close();
        PlayerPrefs::Reset();
    }

    // The world owns the component and the caller gets a plain pointer, so a case that destroys
    // the manager has to assign sound anew before using it.
    SoundManager* Make() {
        SoundManager* s = &host.GetWorld().CreateObject(SoundManager::kObjectName).AddComponent<SoundManager>();
        host.Step();
        return s;
    }

    // One frame the way the game runs it: world, timers, mixer.
    void Frame() {
        host.Step(kDt);
        TimerManager::OnUpdate(kDt);
        Audio::Update(kDt);
    }
    void Run(double seconds) {
        // Rounding is needed because kDt as a float lies slightly above 1/60: 1.0 / kDt is about
        // 59.999997, which a plain cast would cut to 59 frames instead of 60.
        for (int i = 0, n = int(std::lround(seconds / kDt)); i < n; ++i) Frame();
    }
    // Records `seconds`, calling at(frame) before each frame.
    Mix Record(double seconds, const std::function<void(int)>& at = {}) {
        Audio::BeginCapture();
        for (int i = 0, n = int(std::lround(seconds / kDt)); i < n; ++i) {
            // An empty std::function throws when called, so a recording without actions has to
            // skip the call. Acting before the frame puts an action at frame 30 at 30/60 = 0.5 s
            // in the mix.
            if (at) at(i);
            Frame();
        }
        return Audio::EndCapture();
    }

    test::TempDir dir;
    TestHost host;
    SoundManager* sound = nullptr;
};

TEST_F(SoundManagerTest, RecordingShowsTheMusicThroughoutAndTheEffectExactlyWhereItStarted) {
    // The same run twice, once with a pickup sound at 0.5 s: the offline mix
    // is deterministic, so their difference is the effect alone.
    auto run = [&](bool withEffect) {
        return Record(1.5, [&](int frame) {
            if (frame == 0) sound->PlayBacksound("sounds/bgm");
            if (withEffect && frame == 30) sound->PlayEffect("sounds/getscore");
        });
    };
    const Mix music = run(false);
    sound->PlayBacksound("sounds/bgm");  // back to the start for the second run
    const Mix both = run(true);
    ASSERT_TRUE(Audio::WriteWav(dir.Path().string() + "/music-and-effect.wav", both));

    EXPECT_GT(Peak(music, 0.05, 1.5), 500) << "the music plays from the start";
    // Exact equality is possible because both runs start the track at frame 0 and differ in
    // nothing until frame 30.
    EXPECT_EQ(PeakDiff(music, both, 0.0, 0.5), 0) << "nothing but music before the effect";
    EXPECT_GT(PeakDiff(music, both, 0.5, 0.95), 500) << "the effect at 0.5 s for its 0.45 s";
    // Music and effect together touch the mix's ceiling: after the effect the
    // music differs only by the limiter's recovery, far below the effect.
    EXPECT_LE(PeakDiff(music, both, 0.96, 1.5), 50) << "and nothing after it ended";
}

TEST_F(SoundManagerTest, EffectVolumeZeroStartsNoEffectOfAnyKindButTheMusicPlaysOn) {
    auto run = [&](bool effects) {
        return Record(1.0, [&](int frame) {
            if (frame == 0) sound->PlayBacksound("sounds/bgm");
            if (effects && frame == 10) {
                sound->PlayEffect("sounds/getscore");
                sound->PlaySingleEffect("sounds/daypin0");
                sound->PlayLoopEffect("sounds/freetime", 30.0f);
            }
        });
    };
    const Mix musicOnly = run(false);
    // The volume is set before the second recording, so the calls at frame 10 already meet zero.
    sound->SetEffectVol(0.0f);
    sound->PlayBacksound("sounds/bgm");
    const Mix muted = run(true);
    EXPECT_GT(Peak(muted, 0.1, 1.0), 500);
    EXPECT_EQ(PeakDiff(musicOnly, muted, 0.0, 1.0), 0);
    // Silence alone would not tell a muted effect from one that never began; the counter shows
    // that none was started.
    EXPECT_EQ(sound->EffectsStarted(), 0);
    EXPECT_TRUE(sound->ActiveLoops().empty());
}

TEST_F(SoundManagerTest, SingleEffectsShareOneGapWhateverTheirNames) {
    struct Case {
        int framesApart;  // 1/60 s each
        int started;
    };
    // Three frames are 0.05 s and the second effect is still dropped; four are about 0.067 s and
    // it plays. The two calls use different names, so the gap cannot be kept per clip.
    for (Case c : {Case{0, 1}, Case{2, 1}, Case{3, 1}, Case{4, 2}, Case{10, 2}}) {
        Run(1.0);  // well past any previous effect
        const int before = sound->EffectsStarted();
        sound->PlaySingleEffect("sounds/daypin0");
        Run(c.framesApart * kDt);
        sound->PlaySingleEffect("sounds/collect1");
        EXPECT_EQ(sound->EffectsStarted() - before, c.started) << c.framesApart << " frames apart";
    }
    // A missing name is the beat, an empty one nothing; neither restarts the gap when empty.
    Run(1.0);
    const int before = sound->EffectsStarted();
    // The order matters: had the empty name taken the gap, the null call right behind it would be
    // dropped and the count would be 0.
    sound->PlaySingleEffect("");
    sound->PlaySingleEffect(nullptr);
    EXPECT_EQ(sound->EffectsStarted() - before, 1);
}

TEST_F(SoundManagerTest, WhilePausedOnlyTheInterfaceSoundsAndSkipCheckCallsPlay) {
    sound->PlayBacksound("sounds/bgm");
    sound->PlayLoopEffect("sounds/looproulette", SoundManager::kForever);
    Run(0.2);
    sound->PauseMainSenceSound();
    EXPECT_FALSE(sound->MusicPlaying());
    // A paused loop leaves the active list but is remembered, since resuming below brings it back
    // without a new call.
    EXPECT_TRUE(sound->ActiveLoops().empty());

    const Mix paused = Record(0.5);
    EXPECT_EQ(Peak(paused, 0.0, 0.5), 0) << "music and loops are silent in the background";

    struct Case {
        const char* name;
        bool skipCheck;
        bool plays;
    };
    // Three interface sounds pass the pause check by name; getscore stands for the other effects
    // and gets through only with skipCheck.
    for (Case c : {Case{"sounds/uiopen", false, true}, Case{"sounds/uiclose", false, true},
                   Case{"sounds/beat", false, true}, Case{"sounds/getscore", false, false},
                   Case{"sounds/getscore", true, true}}) {
        const int before = sound->EffectsStarted();
        sound->PlayEffect(c.name, -1.0f, c.skipCheck);
        EXPECT_EQ(sound->EffectsStarted() - before, c.plays ? 1 : 0) << c.name << " skipCheck " << c.skipCheck;
    }
    const int before = sound->EffectsStarted();
    // The exception by name holds for PlayEffect alone: the same beat that just played there is
    // refused as a single effect.
    sound->PlaySingleEffect("sounds/beat");
    sound->PlayLoopEffect("sounds/freetime", 30.0f);
    EXPECT_EQ(sound->EffectsStarted(), before);
    EXPECT_TRUE(sound->ActiveLoops().empty());

    sound->ResumeOrRestartMainSenceSound(true);
    EXPECT_TRUE(sound->MusicPlaying());
    EXPECT_EQ(sound->ActiveLoops(), std::vector<std::string>{"sounds/looproulette"});
    // The night source was not in use before the pause, so resuming must not start it.
    EXPECT_FALSE(sound->NightSource().IsPlaying());
    const Mix resumed = Record(0.3);
    EXPECT_GT(Peak(resumed, 0.0, 0.3), 500);
}

TEST_F(SoundManagerTest, ASecondLoopCallRestartsTheStopTimer) {
    sound->PlayLoopEffect("sounds/freetime", 30.0f);
    Run(10.0);
    sound->PlayLoopEffect("sounds/freetime", 30.0f);
    // 10 + 29.5 = 39.5 s is past the first call's end at 30 s but short of the second's at 40 s,
    // so the loop survives only if the second call replaced the timer. The next second carries it
    // to 40.5 s.
    Run(29.5);
    EXPECT_EQ(sound->ActiveLoops(), std::vector<std::string>{"sounds/freetime"}) << "39.5 s after the first call";
    Run(1.0);
    EXPECT_TRUE(sound->ActiveLoops().empty()) << "30 s after the second call";

    sound->PlayLoopEffect("sounds/looproulette", SoundManager::kForever);
    Run(60.0);
    EXPECT_EQ(sound->ActiveLoops(), std::vector<std::string>{"sounds/looproulette"});
    // A stop timer is named by this prefix plus the clip name; an endless loop must not have one,
    // or it would end by itself.
    EXPECT_EQ(TimerManager::Find("delayDestorysounds/looproulette"), nullptr);
}

TEST_F(SoundManagerTest, VolumesOutsideTheRangeAreIgnoredAndValidOnesAreStored) {
    EXPECT_FLOAT_EQ(sound->GetBGMSoundVol(), 1.0f) << "default when nothing is stored";
    EXPECT_FLOAT_EQ(sound->GetSoundEffectVol(), 1.0f);
    // Ignoring differs from clamping: -0.1 clamped would read back as 0, and any accepted value
    // would have created the stored key checked below.
    for (float bad : {1.5f, -0.1f, 2.0f}) {
        sound->SetBGMVol(bad);
        sound->SetEffectVol(bad);
    }
    EXPECT_FLOAT_EQ(sound->GetBGMSoundVol(), 1.0f);
    EXPECT_FLOAT_EQ(sound->GetSoundEffectVol(), 1.0f);
    EXPECT_FALSE(PlayerPrefs::HasKey("tumbla2BackSound"));

    // The loop starts before the volumes change, so its source shows that a running loop follows
    // the new effect volume.
    sound->PlayLoopEffect("sounds/freetime", 30.0f);
    sound->SetBGMVol(0.25f);
    sound->SetEffectVol(0.5f);
    // The fallback of -1 lies outside the valid range, so a key that was never written cannot pass
    // for a stored volume.
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("tumbla2BackSound", -1), 0.25f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("tumbla2SoundEffect", -1), 0.5f);
    EXPECT_FLOAT_EQ(sound->LoopSource("sounds/freetime")->Volume(), 0.5f);

    // A new manager on the same preferences plays the part of the next start, because nothing of
    // the old object carries over.
    host.GetWorld().Destroy(sound->Owner());
    host.Step();
    sound = Make();
    EXPECT_FLOAT_EQ(sound->GetBGMSoundVol(), 0.25f) << "read back at the next start";
    EXPECT_FLOAT_EQ(sound->GetSoundEffectVol(), 0.5f);
}

TEST_F(SoundManagerTest, EffectVolumeZeroCutsAPlayingEffect) {
    // Frame 12 is 0.2 s, while the effect would run for 0.45 s, beyond the end of the recording.
    // Silence from 0.21 s on therefore comes from the cut, not from the clip running out.
    const Mix mix = Record(0.4, [&](int frame) {
        if (frame == 0) sound->PlayEffect("sounds/getscore");
        if (frame == 12) sound->SetEffectVol(0.0f);
    });
    EXPECT_GT(Peak(mix, 0.0, 0.2), 500);
    EXPECT_EQ(Peak(mix, 0.21, 0.4), 0);
}

TEST_F(SoundManagerTest, TheSameTrackRestartsFromItsBeginningAnotherOneReplacesIt) {
    const Mix first = Record(0.5, [&](int frame) {
        if (frame == 0) sound->PlayBacksound("sounds/bgm");
    });
    // The track is now 1.5 s in, so a second call that let it play on would give different
    // samples.
    Run(1.0);
    const Mix again = Record(0.5, [&](int frame) {
        if (frame == 0) sound->PlayBacksound("sounds/bgm");
    });
    EXPECT_EQ(PeakDiff(first, again, 0.0, 0.5), 0);
    sound->PlayBacksound("sounds/enternight");
    EXPECT_EQ(sound->MusicName(), "sounds/enternight");
    sound->PlayBacksound("sounds/nosuchtrack");
    EXPECT_EQ(sound->MusicName(), "sounds/enternight") << "a missing clip keeps the track";
}

TEST_F(SoundManagerTest, TheBoardsTrackFollowsBalloonThenNightThenDay) {
    struct Case {
        bool balloon, night;
        const char* track;
    };
    // With both flags set the balloon track wins over the night track. The last case asks for the
    // track that is already on and must leave it playing.
    for (Case c : {Case{false, false, "sounds/bgm"}, Case{false, true, "sounds/enternight"},
                   Case{true, true, "sounds/balloon"}, Case{true, false, "sounds/balloon"}}) {
        GlobalData::balloonFlag = c.balloon;
        GlobalData::nightFlag = c.night;
        Util::PlayCorrectSound();
        EXPECT_EQ(sound->MusicName(), c.track);
        EXPECT_TRUE(sound->MusicPlaying());
    }
}

TEST_F(SoundManagerTest, StartupWiresTheBoardTheUiAndThePlayerStateToTheManager) {
    // The fixture's own manager has to go, so that the one checked here is the one Install creates
    // and registers.
    host.GetWorld().Destroy(sound->Owner());
    host.Step();
    DataHub::ResetForTests();  // one registration per process otherwise
    sound = SoundStartup::Install(host.GetWorld());
    ASSERT_EQ(SoundStartup::Install(host.GetWorld()), sound) << "one manager";
    ASSERT_EQ(DataHub::Get<SoundManager>(), sound);

    UiSound::Play("sounds/beat");
    EXPECT_EQ(sound->EffectsStarted(), 1);
    UserDataSoundDoor::Get().PlaySound("sounds/gain");
    EXPECT_EQ(sound->EffectsStarted(), 2);
    // No frame has run since the two sounds above, yet this one starts, so they did not take the
    // gap. Effects through the board's door do share it, so these two calls add one.
    BoardSoundDoor::Get().PlayEffect("sounds/daypin0");
    BoardSoundDoor::Get().PlayEffect("sounds/daypin1");  // inside the gap
    EXPECT_EQ(sound->EffectsStarted(), 3);

    BoardSoundDoor::Get().StartBoardMusic();
    EXPECT_EQ(sound->MusicName(), "sounds/bgm");
    BoardSoundDoor::Get().PauseSound(true);
    EXPECT_TRUE(sound->IsPaused());
    // The last argument skips the pause check, so the loop runs while paused and the dump can show
    // it beside stopped music that keeps its name.
    sound->PlayLoopEffect("sounds/freetime", 30.0f, -1.0f, true);
    const nlohmann::json dump = sound->Dump();
    EXPECT_EQ(dump["musicPlaying"], false);
    EXPECT_EQ(dump["music"], "sounds/bgm");
    EXPECT_EQ(dump["loops"], nlohmann::json::array({"sounds/freetime"}));
    EXPECT_EQ(dump["paused"], true);
    BoardSoundDoor::Get().PauseSound(false);
    EXPECT_TRUE(sound->MusicPlaying());
}

}  // namespace
}  // namespace tumbla
