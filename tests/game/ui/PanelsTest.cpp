// The net and result panels, the placeholder, the panel table and the
// templates every panel is made from.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "UiTestSupport.h"
#include "engine/base/Paths.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/core/UI.h"
#include "game/ui/PanelTemplates.h"
#include "game/ui/UINetPanel.h"
#include "game/ui/UIResultPanel.h"

namespace tumbla::test {
namespace {

using PanelsTest = UiTest;

TEST_F(PanelsTest, ANetPanelWhoseRetryFailsAtOnceIsStillOpenASecondLater) {
    int tries = 0;
    int gaveUp = 0;
    // Declared before it is assigned because the lambda names itself: it captures this variable by
    // reference and hands a copy of it on as the retry action.
    std::function<void()> request;
    // A request that fails before it returns shows the panel again with itself as the retry.
    request = [&] {
        ++tries;
        // Show has to come first, since GetPanel can only return the component of a panel that is
        // open. During a retry this call also meets a panel that is being closed and must keep it.
        panels->Show(UI::UINETPANEL);
        panels->GetPanel<UINetPanel>(UI::UINETPANEL)->SetAction(request, [&] { ++gaveUp; });
    };
    request();
    Wait(0.5);
    Press(UI::UINETPANEL, "Content/retryBtn");
    // Read without a wait: the press ran the request inside the button's handler, so the panel was
    // shown again and given new actions before the handler returned.
    EXPECT_EQ(tries, 2);
    // Outlasts a normal close, so a close that the retry failed to cancel would have removed the
    // panel by now.
    Wait(1.0);
    ASSERT_TRUE(panels->GetUI(UI::UINETPANEL));
    EXPECT_FALSE(panels->IsClosing(UI::UINETPANEL));
    EXPECT_TRUE(panels->MaskObject()->ActiveSelf());
    // The actions set by the failed retry survived; giving up now works.
    Press(UI::UINETPANEL, "Content/closeBtn");
    // Proves that the handler drops the old actions before it runs the retry. Clearing them
    // afterwards would wipe the pair the failed request had just set, and this press would do
    // nothing.
    EXPECT_EQ(gaveUp, 1);
    EXPECT_EQ(tries, 2);
    Wait(0.5);
    EXPECT_FALSE(panels->GetUI(UI::UINETPANEL));
}

TEST_F(PanelsTest, EachNetButtonRunsOnlyItsOwnActionAndClearsBoth) {
    for (const char* button : {"Content/retryBtn", "Content/closeBtn"}) {
        SCOPED_TRACE(button);
        int retried = 0, closed = 0;
        panels->Show(UI::UINETPANEL);
        UINetPanel* net = panels->GetPanel<UINetPanel>(UI::UINETPANEL);
        net->SetAction([&] { ++retried; }, [&] { ++closed; });
        Press(UI::UINETPANEL, button);
        // Converted to std::string so that the text is compared; two const char pointers would be
        // compared by address.
        const bool retry = std::string(button) == "Content/retryBtn";
        EXPECT_EQ(retried, retry ? 1 : 0);
        EXPECT_EQ(closed, retry ? 0 : 1);
        // Checked before the wait, while the panel is only closing; once it is destroyed, net
        // points to nothing.
        EXPECT_FALSE(net->retryAction);
        EXPECT_FALSE(net->closeAction);
        Wait(0.5);
        EXPECT_FALSE(panels->GetUI(UI::UINETPANEL));
    }
}

TEST_F(PanelsTest, TheResultPanelShowsItsTypeAndClosesFromBothButtons) {
    for (const char* button : {"Content/closeBtn", "Content/confirmBtn"}) {
        SCOPED_TRACE(button);
        panels->Show(UI::UIRESULTPANEL);
        // SetType returns the panel, so the calls can be chained. The info text is appended to the
        // fixed failure wording, which gives "Operation Failed:code 7".
        panels->GetPanel<UIResultPanel>(UI::UIRESULTPANEL)->SetType(UIResultPanel::ResultType::Fail).SetInfo("code 7");
        Wait(0.1);
        EXPECT_FALSE(Child(UI::UIRESULTPANEL, "Content/Success")->ActiveSelf());
        EXPECT_TRUE(Child(UI::UIRESULTPANEL, "Content/Fail")->ActiveSelf());
        EXPECT_EQ(Child(UI::UIRESULTPANEL, "Content/Fail/infoTxt")->GetComponent<UiText>()->text,
                  "Operation Failed:code 7");
        Press(UI::UIRESULTPANEL, button);
        Wait(0.5);
        EXPECT_FALSE(panels->GetUI(UI::UIRESULTPANEL));
    }
    // The panel closed just before was set to Fail. This one is given no type, so it also shows
    // that the earlier choice does not carry over.
    panels->Show(UI::UIRESULTPANEL);
    Wait(0.1);
    EXPECT_TRUE(Child(UI::UIRESULTPANEL, "Content/Success")->ActiveSelf()) << "success by default";
}

TEST_F(PanelsTest, ADeclaredPanelWithoutTemplateOpensAsAPlaceholderNamedAfterIt) {
    panels->Show(UI::UIREWARDPANEL);
    Wait(0.1);
    GameObject* panel = panels->GetUI(UI::UIREWARDPANEL).Get();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->name, "UIRewardPanel");
    // The wording contains the panel's own name, so the one placeholder template has to be filled
    // in for each panel that uses it.
    EXPECT_EQ(Child(UI::UIREWARDPANEL, "Content/infoTxt")->GetComponent<UiText>()->text,
              "UIRewardPanel comes in a later version.");
    Press(UI::UIREWARDPANEL, "Content/closeBtn");
    Wait(0.5);
    EXPECT_FALSE(panels->GetUI(UI::UIREWARDPANEL));
}

TEST(PanelTable, DeclaresEveryPanelOnceAndDerivesBothLists) {
    std::set<std::string> names;
    // insert reports false in second for a name already in the set, so a duplicate fails here
    // under its own name instead of only lowering the count.
    for (const PanelDef& p : UI::Panels()) EXPECT_TRUE(names.insert(p.name).second) << p.name;
    // Pins the size of the table: declaring or removing a panel means changing this number too.
    EXPECT_EQ(names.size(), 64u);
    // A vector comparison, so the order of the declarations counts here; the bar list below is a
    // map and ignores it.
    EXPECT_EQ(UI::NOMASK, (std::vector<std::string>{"UILoginPanel", "UIMainPanel", "UIDramaPanel",
                                                    "UIRouletteResultPanel", "UIShopPanel", "UILoadingPanel",
                                                    "UITaskResultPanel", "UICoinFlyPanel", "UIGuidePanel", "UIDebugPanel"}));
    const std::map<std::string, int32_t> bars{
        {"UIDetailInfoPanel", 1}, {"UIOverviewPanel", 1}, {"UIPrestigePanel", 2}, {"UICollectPanel", 1},
        {"UIWatchADPanel", 1},    {"UIVIPADPanel", 1},    {"UIReviewPanel", 1},   {"UIBoostPanel", 1},
        {"UIADBoostPanel", 1},    {"UIRoulettePanel", 1}, {"UIBagPanel", 1},      {"UIConfirmPanel", 1},
        {"UIMapPanel", 2},        {"UIDailyPanel", 1}};
    EXPECT_EQ(UI::dicBar, bars);
    EXPECT_EQ(UI::Find("UINoSuchPanel"), nullptr);
}

TEST_F(PanelsTest, EveryPanelTemplateLoadsWithBackgroundAndAnimatedContent) {
    const std::filesystem::path folder = std::filesystem::path(Paths::AssetPath()) / "UIPanel";
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") continue;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        // Checked in this direction only. A declared panel may lack a template, since it then
        // opens as a placeholder.
        EXPECT_NE(UI::Find(name), nullptr) << "a panel template that is not declared";
        ASSERT_TRUE(panels->Show(name));
        GameObject* panel = panels->GetUI(name).Get();
        // Panels rely on child positions: 0 is the background that closing switches off, 1 the
        // content that is animated through its CanvasGroup.
        ASSERT_GE(panel->transform.ChildCount(), 2);
        EXPECT_NE(panel->transform.GetChild(1)->Owner().GetComponent<CanvasGroup>(), nullptr);
        // A close button is optional, but an object of that name must be a real button.
        if (GameObject* close = Child(name, "Content/closeBtn")) {
            EXPECT_NE(close->GetComponent<Button>(), nullptr);
        }
        ++checked;
    }
    // Guards against an empty or wrong folder, where the loop would check nothing and the test
    // would still pass.
    EXPECT_GE(checked, 2);
}

TEST_F(PanelsTest, PiecesAreMergedIntoThePanelsThatUseThem) {
    ASSERT_TRUE(panels->Show(UI::UINETPANEL));
    GameObject* retry = Child(UI::UINETPANEL, "Content/retryBtn");
    ASSERT_NE(retry, nullptr);
    EXPECT_NE(retry->GetComponent<Button>(), nullptr) << "from the shared button piece";
    GameObject* label = Child(UI::UINETPANEL, "Content/retryBtn/Text");
    // ASSERT, because the next line dereferences the label; a merge that kept only the piece's own
    // children would end the test here.
    ASSERT_NE(label, nullptr) << "the panel's own child added after the piece's";
    EXPECT_EQ(label->GetComponent<UiText>()->text, "Retry");
    EXPECT_EQ(Child(UI::UINETPANEL, "Content/Title/titleTxt")->GetComponent<UiText>()->text, "Network Error");
}

}  // namespace
}  // namespace tumbla::test
