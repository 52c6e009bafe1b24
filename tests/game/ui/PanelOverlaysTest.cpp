// The toast, the loading overlay, the doors the UI installs and its dump.

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/board/BoardDoors.h"
#include "game/core/UI.h"
#include "game/foundation/UtilUi.h"
#include "game/state/UserData.h"
#include "game/core/TimerManager.h"
#include "game/ui/UiDump.h"

namespace tumbla::test {
namespace {

using PanelOverlaysTest = UiTest;

// Dereferences without a check, so it relies on the toast object existing even before the first
// text is shown, as the empty-text test does.
GameObject& Toast(PanelManager& p) { return *p.ToastObject().Get(); }
std::string ToastLabel(PanelManager& p) {
    return Toast(p).transform.FindChild("Text")->Owner().GetComponent<UiText>()->text;
}

TEST_F(PanelOverlaysTest, ANewerToastReplacesTheOlderAtOnceAndRunsItsOwnRise) {
    panels->ShowContent("first");
    Wait(0.6);
    const float halfway = Toast(*panels).transform.LocalPosition().y;
    EXPECT_GT(halfway, 0.0f);
    panels->ShowContent("second");
    EXPECT_EQ(ToastLabel(*panels), "second");
    EXPECT_FLOAT_EQ(Toast(*panels).transform.LocalPosition().y, 0.0f);
    // The second toast is now 0.9 s old and the first would be 1.5 s old. A toast ends between 0.9
    // s and 1.25 s, so the first one's end has already passed and must have been cancelled.
    Wait(0.9);
    EXPECT_TRUE(Toast(*panels).ActiveSelf()) << "the first toast's end must not hide the second";
    EXPECT_LT(Toast(*panels).transform.LocalPosition().y, 160.0f);
    Wait(0.35);
    EXPECT_FALSE(Toast(*panels).ActiveSelf());
    EXPECT_NEAR(Toast(*panels).transform.LocalPosition().y, 160.0f, 1e-3);
}

TEST_F(PanelOverlaysTest, ToastStylesSizeAndFadeAsDeclared) {
    panels->ShowContent("");
    EXPECT_FALSE(Toast(*panels).ActiveSelf()) << "an empty text does nothing";

    panels->ShowContent("one", 1);
    EXPECT_EQ(Toast(*panels).Rect()->sizeDelta, glm::vec2(550, 70));
    EXPECT_FLOAT_EQ(Toast(*panels).GetComponent<CanvasGroup>()->alpha, 1.0f);

    panels->ShowContent("two", 2);
    EXPECT_EQ(Toast(*panels).Rect()->sizeDelta, glm::vec2(500, 40));
    EXPECT_FLOAT_EQ(Toast(*panels).GetComponent<CanvasGroup>()->alpha, 0.0f);
    // Style 2 fades in from 0 and rises by 50, where the default style rises by 160; both have
    // finished after 0.7 s.
    Wait(0.7);
    EXPECT_NEAR(Toast(*panels).GetComponent<CanvasGroup>()->alpha, 1.0f, 1e-3);
    EXPECT_NEAR(Toast(*panels).transform.LocalPosition().y, 50.0f, 1e-3);
    // Brings the total to 2.7 s, still on screen. The next wait makes it 6.7 s, past the end.
    Wait(2.0);
    EXPECT_TRUE(Toast(*panels).ActiveSelf());
    Wait(4.0);
    EXPECT_FALSE(Toast(*panels).ActiveSelf()) << "the sequence ends at 6 s";
}

TEST_F(PanelOverlaysTest, TheLoadingOverlayHidesItselfAndARepeatRestartsItsTime) {
    GameObject& loading = *panels->LoadingObject().Get();
    panels->ShowLoading();
    EXPECT_TRUE(loading.ActiveSelf());
    EXPECT_EQ(LayerOf(panels->LoadingObject()), "Layer4");
    Wait(3.0);
    // The new 5 s count from this call, so the overlay is due to go 8 s after the start. It is
    // checked at 6 s, still up, and at 8.1 s, gone.
    panels->OpenLoading(2, 5.0f);
    EXPECT_EQ(LayerOf(panels->LoadingObject()), "Layer2");
    Wait(3.0);
    EXPECT_TRUE(loading.ActiveSelf()) << "the first hide was cancelled";
    Wait(2.1);
    EXPECT_FALSE(loading.ActiveSelf());
    panels->ShowLoading();
    panels->HideLoading();
    EXPECT_FALSE(loading.ActiveSelf());
}

TEST_F(PanelOverlaysTest, TheDoorsReachTheManager) {
    // Calls go through the global door and Util, not through the fixture's manager, and the
    // results are then read from that manager to prove that both lead to it.
    BoardPanelsDoor::Get().ShowPanel(UI::UINETPANEL);
    EXPECT_TRUE(panels->GetUI(UI::UINETPANEL));
    Util::ShowContent("from util");
    EXPECT_EQ(panels->ToastText(), "from util");
    Util::ShowContent("second", 1);
    EXPECT_EQ(panels->ToastText(), "second");
}

TEST_F(PanelOverlaysTest, TheDumpShowsPanelsPerLayerMaskToastAndLoading) {
    panels->Show(UI::UISETTINGPANEL);
    panels->Show(UI::UINETPANEL, 4);
    panels->ShowContent("hello");
    // Long enough for the mask to reach 0.7 and short enough for the toast to be still on screen.
    Wait(0.6);
    const nlohmann::json d = DumpUi(panels);
    EXPECT_EQ(d["layers"]["Layer1"][0]["name"], "UISettingPanel");
    EXPECT_EQ(d["layers"]["Layer4"][0]["name"], "UINetPanel");
    EXPECT_EQ(d["records"], nlohmann::json::array({"UISettingPanel", "UINetPanel"}));
    // The mask belongs to the panel shown last and goes to that panel's layer, here 4, although
    // the setting panel on layer 1 is masked as well.
    EXPECT_EQ(d["mask"]["owner"], "UINetPanel");
    EXPECT_EQ(d["mask"]["layer"], "Layer4");
    EXPECT_NEAR(d["mask"]["alpha"].get<float>(), 0.7f, 1e-4);
    EXPECT_EQ(d["toast"]["text"], "hello");
    EXPECT_EQ(d["loading"]["active"], false);
    EXPECT_EQ(d["noBlock"], false);
}

TEST_F(PanelOverlaysTest, TheFingerPointsAtATargetAndGoesAway) {
    const ObjectHandle panel = panels->Show(UI::UINETPANEL);
    GameObject* target = Child(UI::UINETPANEL, "Content/retryBtn");
    ASSERT_NE(target, nullptr);
    panels->FoucsOn(target->Handle(), 1);
    GameObject& finger = *panels->FingerObject().Get();
    // Steps the timers by hand, 3 times 0.2 s, before the finger is looked at.
    for (int i = 0; i < 3; ++i) TimerManager::OnUpdate(0.2f);
    EXPECT_TRUE(finger.ActiveSelf());
    EXPECT_EQ(finger.transform.Parent(), &target->transform);
    // An empty handle means no target. The finger is hidden and goes back under the root, so it
    // does not stay a child of a panel that may be closed.
    panels->FoucsOn({}, 2);
    EXPECT_FALSE(finger.ActiveSelf());
    EXPECT_EQ(finger.transform.Parent()->Owner().name, PanelManager::kRootName);
    (void)panel;
}

}  // namespace
}  // namespace tumbla::test
