/*
 * Checks how pointer input finds its way to UI objects: which target lies under a point, who
 * receives the click and what happens when objects change or vanish midway. Tests lay out images
 * and buttons in canvas coordinates, then feed presses, moves and releases through the fixture,
 * and read back click counters or IsPointerOverUI. Blocking, interactability, masks and sibling
 * order each get a case of their own. World destruction takes effect as the host steps, so the
 * last test mixes pointer events with frames.
 */
#include "UiTestSupport.h"

#include "engine/ui/Selectable.h"

namespace tumbla::test {
namespace {

class EventSystemTest : public UiFixture {
protected:
    // Pass null for clicks to get a button without a listener. Otherwise the listener keeps the
    // pointer, so the counter must outlive any click on the button.
    Button& ButtonAt(const std::string& name, GameObject* parent, glm::vec2 min, glm::vec2 size,
                     int* clicks) {
        UiImage& img = ImageAt(name, parent, min, size);
        Button& b = img.Owner().AddComponent<Button>();
        if (clicks) b.onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
    // One touch takes a whole input frame: begin it, record the event, then process it. The
    // position is given in canvas units and converted, because input events carry screen
    // positions.
    void Touch(std::int64_t id, glm::vec2 p) {
        input.BeginFrame();
        input.OnPointerDown(id, CanvasToScreen(p, layout));
        Process();
    }
};

TEST_F(EventSystemTest, PointerIsOverUiOnlyAboveARaycastTarget) {
    ImageAt("Target", nullptr, {100, 100}, {200, 200});
    UiImage& decor = ImageAt("Decor", nullptr, {400, 100}, {200, 200});
    decor.raycastTarget = false;

    MoveTo({150, 150});
    EXPECT_TRUE(events.IsPointerOverUI(kMousePointerId));
    // The mouse answers under its own id and under id 0 alike, so a caller that asks about the
    // first touch also works with a mouse.
    EXPECT_TRUE(events.IsPointerOverUI(0));
    MoveTo({450, 150});
    EXPECT_FALSE(events.IsPointerOverUI(kMousePointerId));
    EXPECT_FALSE(events.IsPointerOverUI(0));
    MoveTo({50, 50});
    EXPECT_FALSE(events.IsPointerOverUI(0));
}

TEST_F(EventSystemTest, EachTouchIdZeroToFourIsAnsweredOnItsOwn) {
    ImageAt("Target", nullptr, {0, 0}, {300, 300});
    for (std::int64_t id = 0; id <= 4; ++id) {
        SCOPED_TRACE(id);
        Touch(id, {100, 100});
        EXPECT_TRUE(events.IsPointerOverUI(id));
        // The finger is lifted before the same id touches down elsewhere, so each answer belongs
        // to a fresh press and no id is still held when the next one is tried.
        input.BeginFrame();
        input.OnPointerUp(id, CanvasToScreen({100, 100}, layout));
        Process();
        Touch(id, {500, 500});
        EXPECT_FALSE(events.IsPointerOverUI(id));
        input.BeginFrame();
        input.OnPointerUp(id, CanvasToScreen({500, 500}, layout));
        Process();
    }
}

TEST_F(EventSystemTest, TheTopMostTargetTakesTheClick) {
    int below = 0, above = 0;
    ButtonAt("Below", nullptr, {100, 100}, {200, 200}, &below);
    ButtonAt("Above", nullptr, {150, 150}, {200, 200}, &above);  // later sibling: drawn on top
    // The buttons overlap from 150 to 300 on both axes, so 200 lies in both, while 120 below lies
    // in the lower one alone.
    Click({200, 200});
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
    Click({120, 120});
    EXPECT_EQ(below, 1);
}

TEST_F(EventSystemTest, AButtonRemovedOfItsListenersDoesNothing) {
    int clicks = 0;
    Button& b = ButtonAt("Button", nullptr, {100, 100}, {200, 200}, nullptr);
    const auto id = b.onClick.AddListener([&] { ++clicks; });
    Click({150, 150});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(b.onClick.RemoveListener(id));
    // Removing the same id again is harmless and reports that nothing was found.
    EXPECT_FALSE(b.onClick.RemoveListener(id));
    Click({150, 150});
    EXPECT_EQ(clicks, 1);

    b.onClick.AddListener([&] { ++clicks; });
    b.onClick.AddListener([&] { ++clicks; });
    b.onClick.RemoveAllListeners();
    Click({150, 150});
    // The count is still 1, so RemoveAllListeners dropped both listeners added since.
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, AListenerRemovingAnotherDuringTheClickStopsIt) {
    int second = 0;
    Button& b = ButtonAt("Button", nullptr, {100, 100}, {200, 200}, nullptr);
    // Captured by reference, because the first listener must exist before the second one's id is
    // known. The id is filled in before the click that reads it.
    UiEvent<>::ListenerId secondId = 0;
    b.onClick.AddListener([&] { b.onClick.RemoveListener(secondId); });
    secondId = b.onClick.AddListener([&] { ++second; });
    Click({150, 150});
    // A removal takes effect within the dispatch already under way, so a listener that has not had
    // its turn is skipped.
    EXPECT_EQ(second, 0);
}

TEST_F(EventSystemTest, AGroupThatBlocksNoRaycastsReceivesNothingAndLetsClicksThrough) {
    int below = 0, inGroup = 0;
    ButtonAt("Below", nullptr, {100, 100}, {300, 300}, &below);
    GameObject& panel = MakeAt("Panel", nullptr, {0, 0}, {750, 1334});
    CanvasGroup& group = panel.AddComponent<CanvasGroup>();
    panel.AddComponent<UiImage>();  // a full-screen backdrop
    ButtonAt("InGroup", &panel, {100, 100}, {300, 300}, &inGroup);

    Click({200, 200});
    // While the group blocks, the panel and its button lie over the lower button and take the
    // click.
    EXPECT_EQ(inGroup, 1);
    EXPECT_EQ(below, 0);

    group.blocksRaycasts = false;
    group.interactable = false;
    Click({200, 200});
    EXPECT_EQ(inGroup, 1);
    // The same point now reaches the lower button: neither the grouped button nor the backdrop
    // stops the ray.
    EXPECT_EQ(below, 1);
    MoveTo({600, 1000});  // over the backdrop only
    EXPECT_FALSE(events.IsPointerOverUI(0));
}

TEST_F(EventSystemTest, ANonInteractableGroupStillBlocksButItsButtonsDoNotAct) {
    int below = 0, inGroup = 0;
    ButtonAt("Below", nullptr, {100, 100}, {300, 300}, &below);
    GameObject& panel = MakeAt("Panel", nullptr, {0, 0}, {750, 1334});
    panel.AddComponent<CanvasGroup>().interactable = false;
    Button& b = ButtonAt("InGroup", &panel, {100, 100}, {300, 300}, &inGroup);
    Click({200, 200});
    EXPECT_EQ(inGroup, 0);
    // With interactable off but blocking still on, the click is swallowed: the grouped button
    // ignores it and the one beneath never sees it.
    EXPECT_EQ(below, 0);
    EXPECT_FALSE(b.IsInteractable());
}

TEST_F(EventSystemTest, ReleasingOutsideThePressedButtonIsNoClick) {
    int clicks = 0;
    ButtonAt("Button", nullptr, {100, 100}, {200, 200}, &clicks);
    Down({150, 150});
    MoveTo({600, 600});
    // A click needs press and release on the same button; here the release lands on empty canvas.
    Up({600, 600});
    EXPECT_EQ(clicks, 0);
}

TEST_F(EventSystemTest, MasksAndInactiveObjectsHideTargets) {
    int clipped = 0, hidden = 0;
    GameObject& viewport = MakeAt("Viewport", nullptr, {100, 100}, {200, 200});
    viewport.AddComponent<RectMask2D>();
    // Positions are relative to the parent, so the row spans y 250 to 450 on the canvas while the
    // mask ends at 300. Only the strip from 250 to 300 can be hit, which is why 280 clicks and 400
    // does not.
    ButtonAt("Row", &viewport, {0, 150}, {200, 200}, &clipped);  // pokes out above the mask
    Button& gone = ButtonAt("Gone", nullptr, {500, 500}, {100, 100}, &hidden);
    gone.Owner().SetActive(false);

    Click({150, 280});  // inside the mask and the row
    EXPECT_EQ(clipped, 1);
    Click({150, 400});  // the row, outside the mask
    EXPECT_EQ(clipped, 1);
    Click({550, 550});
    EXPECT_EQ(hidden, 0);
    // An inactive object is not even found by the ray, rather than found and then ignored.
    EXPECT_EQ(events.Raycast(world, {550, 550}, layout), nullptr);
}

TEST_F(EventSystemTest, ToggleFlipsAndNotifies) {
    UiImage& img = ImageAt("Toggle", nullptr, {100, 100}, {100, 100});
    Toggle& t = img.Owner().AddComponent<Toggle>();
    std::vector<bool> seen;
    t.onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    Click({150, 150});
    Click({150, 150});
    // The first click reports false, so a new toggle starts switched on.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

// The usual close button: its click destroys the panel it sits on. And a
// panel that goes away while one of its buttons is held. Later events must
// neither reach the dead button nor trip over it.
TEST_F(EventSystemTest, AClickThatDestroysItsOwnPanelLeavesRoutingSound) {
    int below = 0, closes = 0;
    ButtonAt("Below", nullptr, {100, 100}, {300, 300}, &below);
    GameObject& panel = MakeAt("Panel", nullptr, {0, 0}, {750, 1334});
    panel.AddComponent<UiImage>();
    Button& close = ButtonAt("Close", &panel, {100, 100}, {300, 300}, nullptr);
    close.onClick.AddListener([&] {
        ++closes;
        world.Destroy(panel);
    });
    Down({200, 200});
    // A small move between press and release, still over the button, does not cancel the click.
    MoveTo({210, 210});
    Up({210, 210});
    EXPECT_EQ(closes, 1);
    host.Step();  // the panel goes at the frame's destruction point
    // Destroy was called inside the click, but the panel is checked for absence only after a frame
    // has passed.
    EXPECT_EQ(world.Find("Canvas/Panel"), nullptr);
    Down({200, 200});
    // A frame runs between press and release so that any leftover reference to the dead panel
    // would be used here. The click must reach the button that the panel used to cover.
    host.Step();
    Up({200, 200});
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(below, 1);

    int held = 0;
    GameObject& popup = MakeAt("Popup", nullptr, {0, 0}, {750, 1334});
    ButtonAt("Ok", &popup, {100, 100}, {300, 300}, &held);
    Down({200, 200});
    // Destroyed while the press is still held, so the system has to drop its pressed target before
    // the move and release arrive.
    world.Destroy(popup);  // e.g. a time-out closes it
    host.Step();
    MoveTo({220, 220});
    Up({220, 220});
    EXPECT_EQ(held, 0);
    EXPECT_EQ(below, 1);  // the press began on the popup: no click for what lay under it
}

}  // namespace
}  // namespace tumbla::test
