/*
 * Feeds pointer, key and text events into InputState by hand and checks what a frame would read
 * back. BeginFrame opens a frame and clears what lasted one frame, the events follow, and the
 * queries come after them. The mouse button queries reflect one primary pointer, whether it is a
 * mouse or a finger.
 */
#include "engine/input/InputState.h"

#include <gtest/gtest.h>

namespace tumbla {
namespace {

// Held is a state; down and up are edges that last until the next BeginFrame.
struct Flags {
    bool held, down, up;
};

void ExpectPrimary(const InputState& in, Flags f, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(in.GetMouseButton(0), f.held);
    EXPECT_EQ(in.GetMouseButtonDown(0), f.down);
    EXPECT_EQ(in.GetMouseButtonUp(0), f.up);
}

TEST(InputState, PressHoldReleaseWalksThroughDownHeldUpOneFrameEach) {
    InputState in;
    in.BeginFrame();
    ExpectPrimary(in, {false, false, false}, "idle");
    in.OnPointerDown(kMousePointerId, {10, 20});
    ExpectPrimary(in, {true, true, false}, "press frame");
    EXPECT_EQ(in.MousePosition(), glm::vec2(10, 20));

    in.BeginFrame();
    in.OnPointerMove(kMousePointerId, {30, 40});
    ExpectPrimary(in, {true, false, false}, "held frame");
    EXPECT_EQ(in.MousePosition(), glm::vec2(30, 40));
    ASSERT_NE(in.FindPointer(kMousePointerId), nullptr);
    // The press position stays where the press began, so a drag distance can be taken: here (20,
    // 20) after the move.
    EXPECT_EQ(in.FindPointer(kMousePointerId)->pressPosition, glm::vec2(10, 20));

    in.BeginFrame();
    in.OnPointerUp(kMousePointerId, {35, 45});
    ExpectPrimary(in, {false, false, true}, "release frame");
    // The position of the release itself counts, even without a move before it.
    EXPECT_EQ(in.MousePosition(), glm::vec2(35, 45));

    in.BeginFrame();
    ExpectPrimary(in, {false, false, false}, "after release");
    EXPECT_TRUE(in.Pointers().empty());
}

TEST(InputState, TapWithinOneFrameReportsBothDownAndUp) {
    InputState in;
    in.BeginFrame();
    in.OnPointerDown(5, {1, 1});
    in.OnPointerUp(5, {1, 1});
    // The pointer is no longer held when the frame reads it, but both edges remain, so a quick tap
    // between two frames is not lost.
    ExpectPrimary(in, {false, true, true}, "same frame");
    in.BeginFrame();
    ExpectPrimary(in, {false, false, false}, "next frame");
}

TEST(InputState, FirstFingerIsPrimaryAndSecondFingerDoesNotStealIt) {
    InputState in;
    in.BeginFrame();
    in.OnPointerDown(1, {100, 100});
    in.BeginFrame();
    in.OnPointerDown(2, {300, 300});
    ExpectPrimary(in, {true, false, false}, "second finger down");
    in.OnPointerMove(2, {310, 310});
    // The second finger's move must not shift the position reported for the first.
    EXPECT_EQ(in.MousePosition(), glm::vec2(100, 100));
    EXPECT_EQ(in.Pointers().size(), 2u);
    // Down is tracked per pointer as well: finger 2 went down in this frame although the primary
    // did not.
    EXPECT_TRUE(in.FindPointer(2)->downThisFrame);

    in.BeginFrame();
    in.OnPointerUp(2, {310, 310});
    ExpectPrimary(in, {true, false, false}, "second finger up");
    in.OnPointerUp(1, {120, 100});
    ExpectPrimary(in, {false, false, true}, "first finger up");
}

TEST(InputState, StrayEventsAreIgnoredAndFocusLossReleasesEverything) {
    InputState in;
    in.BeginFrame();
    in.OnPointerUp(9, {0, 0});  // release of a press that began outside the window
    ExpectPrimary(in, {false, false, false}, "stray up");
    in.OnPointerDown(kMousePointerId, {5, 5});
    in.OnPointerDown(kMousePointerId, {6, 6});  // repeated down: a move
    in.BeginFrame();
    ExpectPrimary(in, {true, false, false}, "repeated down");
    EXPECT_EQ(in.MousePosition(), glm::vec2(6, 6));

    // No up event arrives here; the held pointer has to end with a normal up edge, or the button
    // would seem stuck.
    in.ReleaseAll();
    ExpectPrimary(in, {false, false, true}, "focus lost");
}

TEST(InputState, KeysAndTextLastOneFrame) {
    InputState in;
    in.BeginFrame();
    in.OnKeyDown(Key::Back);
    in.OnText("ab");
    // Text events within a frame are appended in order; these three bytes are one UTF-8 character.
    in.OnText("\xE3\x81\x82");
    EXPECT_TRUE(in.BackPressed());
    EXPECT_FALSE(in.KeyDown(Key::Enter));
    EXPECT_EQ(in.TextThisFrame(), "ab\xE3\x81\x82");
    in.BeginFrame();
    EXPECT_FALSE(in.BackPressed());
    EXPECT_TRUE(in.TextThisFrame().empty());
}

}  // namespace
}  // namespace tumbla
