// The small panels around the bonus games: free time, lucky energy, crazy
// night, lighthouse and celebration.

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/bonus/BonusPanels.h"
#include "game/bonus/UIBonusInfoPanels.h"
#include "game/core/UI.h"
#include "game/state/CounterInfo.h"
#include "game/state/UserData.h"

namespace tumbla::test {
namespace {

// Opens each small bonus panel by name, reads its texts, sprites and bar through child paths,
// presses its buttons and checks what closes or changes. Some panels take their numbers from
// UserData when opened, so a test stores the values first; others get them through Refresh on the
// open panel. Closing takes time: IsOpen treats a closing panel as shut, and a test waits before
// it opens the same panel again.
class BonusInfoPanelsTest : public UiTest {
protected:
    BonusInfoPanelsTest() { RegisterBonusPanels(); }
    std::string Text(const std::string& panel, const std::string& path) const {
        // A wrong path yields "<missing>", so the comparison fails with a readable value instead
        // of a null access.
        GameObject* o = Child(panel, path);
        return o ? o->GetComponent<UiText>()->text : "<missing>";
    }
    std::string Sprite(const std::string& panel, const std::string& path) const {
        GameObject* o = Child(panel, path);
        return o ? o->GetComponent<UiImage>()->spriteName : "<missing>";
    }
    // The panel must be open, because the bar is used without a null check.
    float Fill(const std::string& panel) const { return Child(panel, "Content/bar")->GetComponent<UiImage>()->fillAmount; }
    void Open(const char* name) {
        // A failed ASSERT leaves only this helper, not the calling test, so the checks after it
        // still run.
        ASSERT_TRUE(panels->Show(name)) << name;
        Wait(0.5);
    }
    // A panel may still be found by name while it closes, so both conditions are needed for a
    // check made right after a press.
    bool IsOpen(const char* name) const { return panels->GetUI(name) && !panels->IsClosing(name); }
};

TEST_F(BonusInfoPanelsTest, FreeTimeStartsOnlyWithSixSavedCoinsAndAUseLeftAndAlwaysCloses) {
    struct Case {
        int32_t saved, uses;
        const char* sprite;
        bool starts;
    };
    // The rows sit on both sides of each limit: 6 against 5 saved coins, and 2 against 3 uses.
    for (const Case& c : {Case{6, 0, "btn_red_162", true}, Case{6, 2, "btn_red_162", true},
                          Case{6, 3, "btn_grey_162", false}, Case{5, 0, "btn_grey_162", false}}) {
        SCOPED_TRACE(testing::Message() << c.saved << " saved, " << c.uses << " uses");
        // Both values are stored before the panel opens, since nothing refreshes it afterwards.
        UserData::SetSavedCoinNum(c.saved);
        UserData::CounterInfo()->endlessTimes = c.uses;
        Open(UI::UI_FREETIME_PANEL);
        EXPECT_EQ(Sprite(UI::UI_FREETIME_PANEL, "Content/btnGet"), c.sprite);
        // With 5 saved the bar stands at 5/6, about 0.83.
        EXPECT_FLOAT_EQ(Fill(UI::UI_FREETIME_PANEL), static_cast<float>(c.saved) / 6.0f);
        EXPECT_EQ(Text(UI::UI_FREETIME_PANEL, "Content/barText"),
                  "<color=#FF8C04>" + std::to_string(c.saved) + "/</color>6");
        EXPECT_EQ(Text(UI::UI_FREETIME_PANEL, "Content/timesText"),
                  "(<color=#FF8C04>" + std::to_string(c.uses) + "/</color>3)");
        // The grey button is pressed as well: it must close the panel without starting anything.
        Press(UI::UI_FREETIME_PANEL, "Content/btnGet");
        EXPECT_FALSE(IsOpen(UI::UI_FREETIME_PANEL));
        // A start spends all six coins and adds one use, so 6 saved with 2 uses becomes 0 and 3.
        // Otherwise both stay as they were.
        EXPECT_EQ(UserData::SavedCoinNum(), c.starts ? 0 : c.saved);
        EXPECT_EQ(UserData::CounterInfo()->endlessTimes, c.starts ? c.uses + 1 : c.uses);
        // Lets the closing finish before the next row shows the same panel.
        Wait(0.5);
    }
}

TEST_F(BonusInfoPanelsTest, TheCrazyNightPanelCountsNightsLeftAndGreysAtFour) {
    struct Case {
        int32_t times;
        const char* text;
        const char* sprite;
        bool tappable;
    };
    Open(UI::UI_CRAZYNIGHT_PANEL);
    auto* panel = panels->GetPanel<UICrazyNightPanel>(UI::UI_CRAZYNIGHT_PANEL);
    ASSERT_NE(panel, nullptr);
    // The number left is 4 minus the nights used and never drops below 0, so 5 used still reads 0.
    // The wording is plural from two up and singular for both 1 and 0.
    for (const Case& c : {Case{0, "Crazy Nights left today: 4", "btn_red_134", true},
                          Case{2, "Crazy Nights left today: 2", "btn_red_134", true},
                          Case{3, "Crazy Night left today: 1", "btn_red_134", true},
                          Case{4, "Crazy Night left today: 0", "btn_grey_84", false},
                          Case{5, "Crazy Night left today: 0", "btn_grey_84", false}}) {
        SCOPED_TRACE(c.times);
        panel->Refresh(c.times);
        EXPECT_EQ(Text(UI::UI_CRAZYNIGHT_PANEL, "Content/leftTimeText"), c.text);
        EXPECT_EQ(Sprite(UI::UI_CRAZYNIGHT_PANEL, "Content/btnStart"), c.sprite);
        EXPECT_EQ(Child(UI::UI_CRAZYNIGHT_PANEL, "Content/btnStart")->GetComponent<Button>()->interactable, c.tappable);
    }
    // With none left a start (however it came) keeps the panel; the question mark opens the jar.
    panel->OnClickStart();
    // The loop ended with 5 nights used, so this start found none left.
    EXPECT_TRUE(IsOpen(UI::UI_CRAZYNIGHT_PANEL));
    Press(UI::UI_CRAZYNIGHT_PANEL, "Content/btnQuestion");
    EXPECT_TRUE(IsOpen(UI::UI_LUCKYENERGY_PANEL));
    // One night used leaves three, so the same call now closes the panel.
    panel->Refresh(1);
    panel->OnClickStart();
    EXPECT_FALSE(IsOpen(UI::UI_CRAZYNIGHT_PANEL));
}

TEST_F(BonusInfoPanelsTest, TheJarAndLighthousePanelsShowTheirCountsAndClose) {
    Open(UI::UI_LUCKYENERGY_PANEL);
    auto* jar = panels->GetPanel<UILuckyEnergyPanel>(UI::UI_LUCKYENERGY_PANEL);
    jar->Refresh(40);
    EXPECT_EQ(Text(UI::UI_LUCKYENERGY_PANEL, "Content/barText"), "<color=#FF8C04>40/</color>100");
    EXPECT_FLOAT_EQ(Fill(UI::UI_LUCKYENERGY_PANEL), 0.4f);
    // A value over the limit is capped in both places: 130 reads as 100 and fills the bar to
    // exactly 1.
    jar->Refresh(130);
    EXPECT_EQ(Text(UI::UI_LUCKYENERGY_PANEL, "Content/barText"), "<color=#FF8C04>100/</color>100");
    EXPECT_FLOAT_EQ(Fill(UI::UI_LUCKYENERGY_PANEL), 1.0f);
    Press(UI::UI_LUCKYENERGY_PANEL, "Content/btnOK");
    EXPECT_FALSE(IsOpen(UI::UI_LUCKYENERGY_PANEL));

    // The lighthouse shows the same saved coins that the free time panel counts towards six, here
    // out of 100.
    UserData::SetSavedCoinNum(4);
    Open(UI::UI_LIGHTHOUSE_PANEL);
    EXPECT_EQ(Text(UI::UI_LIGHTHOUSE_PANEL, "Content/countText"), "<color=#FF8B02>4</color>/100");
    Press(UI::UI_LIGHTHOUSE_PANEL, "Content/btnClose");
    EXPECT_FALSE(IsOpen(UI::UI_LIGHTHOUSE_PANEL));

    for (const char* button : {"Content/btnClose", "Content/btnConfirm"}) {
        // The second argument picks the layer, which the check below reads back as "Layer2".
        panels->Show(UI::UI_CELEBRATE_PANEL, 2);
        Wait(0.5);
        EXPECT_EQ(LayerOf(panels->GetUI(UI::UI_CELEBRATE_PANEL)), "Layer2");
        Press(UI::UI_CELEBRATE_PANEL, button);
        EXPECT_FALSE(IsOpen(UI::UI_CELEBRATE_PANEL)) << button;
        // Without this pause the second round would show the panel while it is still closing.
        Wait(0.5);
    }
}

}  // namespace
}  // namespace tumbla::test
