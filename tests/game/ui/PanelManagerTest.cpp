// Layers, show order, mask and close rules of the panel manager.

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/Canvas.h"
#include "game/core/GlobalData.h"
#include "game/core/UI.h"
#include "game/state/UserData.h"

namespace tumbla::test {
namespace {

using PanelManagerTest = UiTest;

// Two declared, masked panels without templates of their own (placeholders)
// and two with templates.
constexpr const char* kA = "UISettingPanel";
constexpr const char* kB = "UIInfoPanel";

// One mask object serves all masked panels, so the test follows that object from panel to panel by
// its sibling index and by MaskOwner.
TEST_F(PanelManagerTest, MaskSitsUnderTheNewerPanelThenMovesBackAndFadesOut) {
    const ObjectHandle a = panels->Show(kA);
    const ObjectHandle b = panels->Show(kB);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(LayerOf(panels->MaskObject()), "Layer1");
    // An index exactly one less than b's leaves no room for another object between the two, while
    // a, shown earlier, stays further down.
    EXPECT_EQ(Mask().transform.GetSiblingIndex() + 1, b->transform.GetSiblingIndex());
    EXPECT_EQ(panels->MaskOwner(), kB);
    // 0.05 s is still inside the 0.1 s delay, so alpha must not have started to rise. The next
    // wait brings the total to 0.55 s, by which time it has reached its full 0.7.
    Wait(0.05);
    EXPECT_FLOAT_EQ(MaskAlpha(), 0.0f) << "the fade waits 0.1 s";
    Wait(0.5);
    EXPECT_NEAR(MaskAlpha(), 0.7f, 1e-4);

    panels->Close(kB);
    EXPECT_TRUE(panels->GetUI(kB)) << "still there while it animates out";
    // Close only starts the way out, so the mask's new owner is read after a wait that outlasts
    // the animation.
    Wait(0.35);
    EXPECT_FALSE(panels->GetUI(kB));
    EXPECT_EQ(panels->MaskOwner(), kA);
    EXPECT_EQ(Mask().transform.GetSiblingIndex() + 1, a->transform.GetSiblingIndex());
    EXPECT_TRUE(Mask().ActiveSelf());

    panels->Close(kA);
    // The two waits are kept apart on purpose: the first covers the panel's own exit, the second
    // the mask's fade, which is not finished until after the panel has gone.
    Wait(0.31);
    ASSERT_FALSE(panels->GetUI(kA));
    Wait(0.2);
    EXPECT_FALSE(Mask().ActiveSelf()) << "gone within 0.2 s of the last close";
    EXPECT_TRUE(panels->Records().empty());
}

TEST_F(PanelManagerTest, ReShowingAPanelKeepsTheMaskDirectlyBelowIt) {
    const ObjectHandle a = panels->Show(kA);
    panels->Show(kB);
    panels->Show(kA);
    // The last child has index ChildCount - 1, so showing a again must have lifted it above b.
    EXPECT_EQ(a->transform.GetSiblingIndex(), a->transform.Parent()->ChildCount() - 1);
    // Panel and mask share a parent, so moving one can shift the other's index by one. Of these
    // three objects the order goes from a, mask, b to b, mask, a; a target index taken before the
    // move could leave the mask on the wrong side of a.
    EXPECT_EQ(Mask().transform.GetSiblingIndex() + 1, a->transform.GetSiblingIndex());
    EXPECT_EQ(panels->Records(), (std::vector<std::string>{kB, kA}));
}

// The columns vary independently: the login panel is recorded although it has no mask and no
// sound, so a record cannot be derived from the mask.
TEST_F(PanelManagerTest, MainLoginAndUnmaskedPanelsFollowTheirDeclarations) {
    struct Case {
        const char* name;
        bool sound;
        bool mask;
        bool recorded;
    };
    for (const Case& c : {Case{UI::UIMAINPANEL, false, false, false}, Case{UI::UILOGINPANEL, false, false, true},
                          Case{UI::UI_COIN_FLY_PANEL, false, false, false}, Case{UI::UINETPANEL, true, true, true}}) {
        SCOPED_TRACE(c.name);
        // Emptied for each row, so that back() can only be a sound from this row's Show.
        sounds.clear();
        ASSERT_TRUE(panels->Show(c.name));
        EXPECT_EQ(!sounds.empty() && sounds.back() == "sounds/uiopen", c.sound);
        // A row that expects no mask passes if either the owner is another panel or the mask is
        // inactive; a masked row needs both to hold.
        EXPECT_EQ(panels->MaskOwner() == c.name && Mask().ActiveSelf(), c.mask);
        EXPECT_EQ(!panels->Records().empty() && panels->Records().back() == c.name, c.recorded);
        panels->Close(c.name);
        // Lets the panel and its mask go completely, otherwise a mask left from one row could be
        // seen by the next.
        Wait(0.5);
    }
}

TEST_F(PanelManagerTest, ShowingAgainMovesTheRecordAndReplaysSoundAndAnimation) {
    panels->Show(kA);
    panels->Show(kB);
    Wait(0.5);
    // This pointer is read again after the second Show, which works only because showing an open
    // panel reuses its objects instead of building new ones.
    CanvasGroup* content = Child(kA, "Content")->GetComponent<CanvasGroup>();
    EXPECT_FLOAT_EQ(content->alpha, 1.0f);
    // Drops the sounds of the first two shows, so the comparison below proves that the repeat
    // plays exactly one.
    sounds.clear();
    panels->Show(kA);
    EXPECT_EQ(panels->Records(), (std::vector<std::string>{kB, kA}));
    EXPECT_TRUE(panels->IsTopPanel(kA));
    EXPECT_EQ(sounds, std::vector<std::string>{"sounds/uiopen"});
    // Read with no wait after Show: 0.4 and the -100 offset are the values the opening animation
    // starts from, so the animation was reset from its finished state of 1.0 and 0.
    EXPECT_FLOAT_EQ(content->alpha, 0.4f);
    EXPECT_FLOAT_EQ(Child(kA, "Content")->transform.LocalPosition().y, -100.0f);
    Wait(0.35);
    EXPECT_FLOAT_EQ(content->alpha, 1.0f);
    EXPECT_FLOAT_EQ(Child(kA, "Content")->transform.LocalPosition().y, 0.0f);
}

TEST_F(PanelManagerTest, IsTopPanelIsFalseWithNothingRecorded) {
    EXPECT_FALSE(panels->IsTopPanel(""));
    EXPECT_FALSE(panels->IsTopPanel(kA));
    panels->Show(UI::UIMAINPANEL);
    // The main screen is open here but leaves no record, and being on top is judged by the
    // records.
    EXPECT_FALSE(panels->IsTopPanel(UI::UIMAINPANEL));
}

TEST_F(PanelManagerTest, LayerFollowsTheCallerTheDeclarationAndTheGuideRules) {
    struct Case {
        const char* what;
        int32_t guide;
        bool layer2Busy;
        const char* name;
        // With no value the panel's declared layer applies. A given layer replaces it, except
        // where the guide step or a busy layer 2 decides otherwise.
        std::optional<int32_t> layer;
        const char* expected;
    };
    const Case cases[] = {
        {"declared default", 0, false, kA, std::nullopt, "Layer1"},
        {"declared on layer 2", 0, false, UI::UI_CELEBRATE_PANEL, std::nullopt, "Layer2"},
        {"caller's layer wins", 0, false, UI::UINETPANEL, 4, "Layer4"},
        {"unknown layer reads as 1", 0, false, kA, 7, "Layer1"},
        {"layer 2 busy, early guide", 3, true, kA, 1, "Layer1"},
        {"layer 2 busy, guide done", 8, true, kA, 1, "Layer2"},
        {"layer 2 busy never moves the main screen", 9, true, UI::UIMAINPANEL, 1, "Layer1"},
        {"guide step 5 lifts panels", 5, false, kA, 1, "Layer2"},
        {"guide step 5 lifts layer 3 too", 5, false, kA, 3, "Layer2"},
        {"guide step 5 keeps the guide panel", 5, false, UI::UIGUIDEPANEL, 1, "Layer1"},
        {"guide step 5 keeps the main screen", 5, false, UI::UIMAINPANEL, 1, "Layer1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set on every row, including those with 0, so that no guide step carries over from the
        // row before.
        UserData::SetCurGuideID(c.guide);
        // An open panel on layer 2 is what makes that layer busy. The rows with guide 3 and guide
        // 8 differ only in the step, and only the second moves kA up to Layer2.
        if (c.layer2Busy) panels->Show(UI::UI_CELEBRATE_PANEL, 2);
        const ObjectHandle h = panels->Show(c.name, c.layer);
        EXPECT_EQ(LayerOf(h), c.expected);
        for (const std::string& open : panels->OpenPanels()) panels->Close(open);
        Wait(0.5);
        // Stops the whole table on a leftover panel, since one still sitting on layer 2 would
        // change the result of later rows.
        ASSERT_TRUE(panels->OpenPanels().empty());
    }
}

TEST_F(PanelManagerTest, NoMaskDuringTheTutorialsFifthStep) {
    GlobalData::guideFlag = true;
    UserData::SetCurGuideID(5);
    panels->Show(kA);
    // Well past the fade's delay, so an inactive mask here is not merely one that has yet to
    // appear.
    Wait(0.6);
    EXPECT_FALSE(Mask().ActiveSelf());
    // Only the flag is cleared and the guide id stays at 5. The mask that comes with kB therefore
    // shows that the step alone does not hold it back.
    GlobalData::guideFlag = false;
    panels->Show(kB);
    EXPECT_TRUE(Mask().ActiveSelf());
}

TEST_F(PanelManagerTest, CloseTakesTheBackgroundAwayAtOnceAndIgnoresRepeats) {
    panels->Show(kA);
    Wait(0.5);
    // Child 0 of a panel is its background. The object is fetched while the panel is idle, because
    // Close is about to change it.
    GameObject* background = panels->GetUI(kA)->transform.GetChild(0) ? &panels->GetUI(kA)->transform.GetChild(0)->Owner() : nullptr;
    ASSERT_NE(background, nullptr);
    sounds.clear();
    panels->Close(kA);
    // No time passes between Close and this check, so the background is switched off by the call
    // itself and not at the end of the animation.
    EXPECT_FALSE(background->ActiveSelf());
    // The panel still exists at this point but is already closing. Neither this call nor the one
    // for a name that is not open may add a second close sound.
    panels->Close(kA);
    panels->Close("UINotOpen");
    Wait(0.5);
    EXPECT_EQ(sounds, std::vector<std::string>{"sounds/uiclose"}) << "one close, one sound";
}

TEST_F(PanelManagerTest, ClosingWithACallbackStillTakesTheMaskAwayWhenNoMaskedPanelIsLeft) {
    panels->Show(kA);
    int ran = 0;
    panels->Close(kA, [&] { ++ran; });
    // 0.31 s for the panel to leave plus 0.2 s for the mask to fade, the same limits as for a
    // close without a callback.
    Wait(0.31 + 0.2);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(Mask().ActiveSelf()) << "a mask left up would take every touch meant for the board";
}

TEST_F(PanelManagerTest, ACloseCallbackThatOpensAMaskedPanelKeepsTheMaskUnderIt) {
    panels->Show(kA);
    panels->Close(kA, [&] { panels->Show(kB); });
    // Covers up to 0.31 s of closing and the 0.55 s within which a new mask reaches full alpha,
    // 0.86 s in all.
    Wait(0.9);
    ASSERT_TRUE(panels->GetUI(kB));
    EXPECT_TRUE(Mask().ActiveSelf());
    EXPECT_NEAR(MaskAlpha(), 0.7f, 1e-4);
    EXPECT_EQ(panels->MaskOwner(), kB);
}

TEST_F(PanelManagerTest, ClosingNextToUnmaskedPanelsOnlyFadesTheMaskOut) {
    // This panel stays open throughout but has neither mask nor record, so it must not be picked
    // as the mask's next owner when kA goes.
    panels->Show(UI::UI_COIN_FLY_PANEL);
    panels->Show(kA);
    panels->Close(kA);
    Wait(0.31 + 0.2);
    EXPECT_FALSE(Mask().ActiveSelf());
    EXPECT_TRUE(panels->GetUI(UI::UI_COIN_FLY_PANEL));
}

TEST_F(PanelManagerTest, HiddenPanelsKeepTheirRecordButDoNotTakeTheMask) {
    panels->Show(kA);
    panels->Show(kB);
    // Hide leaves both the object and the record in place. When kB closes, kA is the only record
    // left, and choosing the newest record without checking visibility would put the mask under a
    // hidden panel.
    panels->Hide(kA);
    EXPECT_EQ(panels->Records().size(), 2u);
    panels->Close(kB);
    Wait(0.31 + 0.2);
    EXPECT_FALSE(Mask().ActiveSelf());
    EXPECT_TRUE(panels->GetUI(kA));
}

TEST_F(PanelManagerTest, AShowDuringTheCloseKeepsThePanel) {
    const ObjectHandle a = panels->Show(kA);
    panels->Close(kA);
    // Less than the closing time, so the second Show meets a panel that is still on its way out.
    Wait(0.1);
    EXPECT_EQ(panels->Show(kA), a) << "the same panel, not a fresh one";
    // Long enough for the interrupted close to have run its course; a destruction still pending
    // from it would show up in the next check.
    Wait(1.0);
    ASSERT_TRUE(a);
    EXPECT_FALSE(panels->IsClosing(kA));
    // Close switched the background off at once, so the new Show has to switch it on again.
    EXPECT_TRUE(a->transform.GetChild(0)->Owner().ActiveSelf()) << "background back";
    EXPECT_TRUE(Mask().ActiveSelf());
    // A later close works as usual.
    panels->Close(kA);
    Wait(0.5);
    EXPECT_FALSE(a);
}

TEST_F(PanelManagerTest, APanelWithoutATemplateIsReportedOnceAndNothingOpens) {
    logs.Expect("no template for panel UINoSuchPanel");
    EXPECT_FALSE(panels->Show("UINoSuchPanel"));
    EXPECT_TRUE(panels->Records().empty());
    EXPECT_FALSE(Mask().ActiveSelf());
    // Counted by hand to prove that the report comes once; a line counts only if it holds both the
    // panel name and the reason.
    int errors = 0;
    for (const std::string& line : logs.Lines())
        if (line.find("UINoSuchPanel") != std::string::npos && line.find("no template") != std::string::npos) ++errors;
    EXPECT_EQ(errors, 1);
    Wait(0.1);
    EXPECT_TRUE(panels->Show(kA)) << "the game goes on";
}

TEST_F(PanelManagerTest, NoBlockUICountsOnlyTheAllowList) {
    panels->Show(UI::UIMAINPANEL);
    EXPECT_TRUE(panels->NoBlockUI());
    panels->Show(kA);
    EXPECT_FALSE(panels->NoBlockUI());
    // The extra names extend the allow list for this call, so the same open kA no longer counts as
    // blocking.
    EXPECT_TRUE(panels->NoBlockUIEx({kA}));
}

TEST_F(PanelManagerTest, HandlesGoStaleOnceThePanelIsDestroyed) {
    const ObjectHandle a = panels->Show(kA);
    panels->Close(kA);
    Wait(0.5);
    EXPECT_FALSE(a);
    EXPECT_FALSE(panels->GetUI(kA));
    const ObjectHandle again = panels->Show(kA);
    EXPECT_TRUE(again);
    // The opposite of a Show during the close, which returns the old handle: once the panel is
    // destroyed, the old handle neither revives nor equals the new one.
    EXPECT_NE(again, a) << "each show after a close is a fresh panel";
}

}  // namespace
}  // namespace tumbla::test

namespace tumbla::test {
namespace {

// Records where the main screen's top bar was sent.
class FakeMainPanel : public Component, public IMainPanelBar {
public:
    // Each entry holds the name of the object the bar was sent to and the bar style, in call
    // order.
    std::vector<std::pair<std::string, int32_t>> moves;
    void SetBar(GameObject& panel, int32_t style) override { moves.emplace_back(panel.name, style); }
};

TEST_F(PanelManagerTest, TheTopBarFollowsBarPanelsAndComesHomeWhenTheyClose) {
    // The object's name matters, because the fake records it and the bar's return home is
    // recognised by it.
    GameObject& mainObject = world.CreateObject("UIMainPanel");
    FakeMainPanel& main = mainObject.AddComponent<FakeMainPanel>();
    panels->SetMainPanel(&main);
    panels->Show(UI::UIMAPPANEL);
    panels->Show(UI::UIDAILYPANEL);
    panels->Show(kA);
    using Moves = std::vector<std::pair<std::string, int32_t>>;
    // The map panel is declared with bar style 2 and the daily panel with 1. kA has no bar entry,
    // so opening it adds no move although it is now the newest panel.
    EXPECT_EQ(main.moves, (Moves{{"UIMapPanel", 2}, {"UIDailyPanel", 1}})) << "only bar panels take the bar";
    main.moves.clear();
    panels->Close(UI::UIDAILYPANEL);
    Wait(0.4);
    EXPECT_EQ(main.moves, (Moves{{"UIMapPanel", 2}})) << "back to the newest bar panel left";
    main.moves.clear();
    panels->Close(kA);
    panels->Close(UI::UIMAPPANEL);
    Wait(0.4);
    ASSERT_FALSE(main.moves.empty());
    // Only the last move is compared, so moves made while the two panels close together do not
    // matter as long as the bar ends at home.
    EXPECT_EQ(main.moves.back(), (std::pair<std::string, int32_t>{"UIMainPanel", 1})) << "home when none is left";
}

}  // namespace
}  // namespace tumbla::test
