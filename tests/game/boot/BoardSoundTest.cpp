/*
 * Runs the board's simple sound player in a bare world and reads its count of started effects to
 * tell which calls it played and which it dropped. Time moves only when the host steps, so calls
 * made between two steps fall in the same frame. The tests also follow the player as the board's
 * sound door, from its creation until it is destroyed.
 */
#include "game/boot/BoardSound.h"

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/AppHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/board/BoardDoors.h"

namespace tumbla {
namespace {

class BoardSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Audio opens before the player is created and closes after the doors are reset, so the
        // player starts with audio available.
        Audio::Open({AudioMode::Offline});
        sound = &host.GetWorld().CreateObject(BoardSound::kObjectName).AddComponent<BoardSound>();
        host.Step();
    }
    void TearDown() override {
        ResetBoardDoorsForTests();
        Audio::Close();
    }

    TestHost host;
    // Owned by the world, so it dangles once a test destroys the player's object.
    BoardSound* sound = nullptr;
};

TEST_F(BoardSoundTest, SingleEffectsCloserThanTheGapAreDroppedWhateverTheirNames) {
    ASSERT_EQ(BoardSound::Instance(), sound);
    sound->PlaySingleEffect("sounds/daypin0");
    sound->PlaySingleEffect("sounds/getscore");  // same frame: inside the gap
    EXPECT_EQ(sound->EffectsStarted(), 1);
    host.StepFrames(2);  // 0.033 s
    sound->PlaySingleEffect("sounds/daypin1");
    EXPECT_EQ(sound->EffectsStarted(), 1);
    host.StepFrames(3);  // 0.083 s after the first
    sound->PlaySingleEffect("sounds/daypin1");
    EXPECT_EQ(sound->EffectsStarted(), 2);
}

TEST_F(BoardSoundTest, NothingPlaysWhilePausedOrForAnEmptyOrMissingName) {
    sound->SetPaused(true);
    sound->PlaySingleEffect("sounds/getscore");
    sound->SetPaused(false);
    // Lets ten frames pass so that the gap between effects cannot be what silences the next calls.
    host.StepFrames(10);
    sound->PlaySingleEffect("");
    EXPECT_EQ(sound->EffectsStarted(), 0);
    sound->PlaySingleEffect("sounds/getscore");
    EXPECT_EQ(sound->EffectsStarted(), 1);
}

TEST_F(BoardSoundTest, IsTheBoardsSoundDoorWhileItLivesAndLeavesALaterDoorAlone) {
    ASSERT_NE(BoardSoundDoor::Installed(), nullptr);
    BoardSoundDoor::Get().PlayEffect("sounds/getscore");
    EXPECT_EQ(sound->EffectsStarted(), 1);
    host.GetWorld().Destroy(sound->Owner());
    host.Step();
    EXPECT_EQ(BoardSoundDoor::Installed(), nullptr) << "a destroyed player is no longer the door";
    BoardSoundDoor::Get().PlayEffect("sounds/getscore");  // the defaults: nothing happens

    // A sound manager that came up after the interim player keeps its door.
    auto& second = host.GetWorld().CreateObject(BoardSound::kObjectName).AddComponent<BoardSound>();
    // Adds nothing to the defaults; only its address matters, to show that the destroyed player
    // removes no door but its own.
    struct Manager : BoardSoundDoor {};
    BoardSoundDoor::Install(std::make_unique<Manager>());
    BoardSoundDoor* manager = BoardSoundDoor::Installed();
    host.GetWorld().Destroy(second.Owner());
    host.Step();
    EXPECT_EQ(BoardSoundDoor::Installed(), manager);
}

}  // namespace
}  // namespace tumbla
