// The reward fly-in layer over the real main screen: where items start, how
// long they live, the per-kind stacks, and that the layer takes no touches.

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiLayout.h"
#include "game/board/BoardDoors.h"
#include "game/board/DropWiget.h"
#include "game/bonus/BonusPanels.h"
#include "game/bonus/UICoinFlyItem.h"
#include "game/bonus/UICoinFlyPanel.h"
#include "game/core/UI.h"
#include "game/ui/MainScreen.h"
#include "game/ui/MainScreenDoors.h"

namespace tumbla::test {
namespace {

// Follows reward items from their start below the screen to the end of their flight, on a main
// screen opened for every fixture test. Show, called directly or through the board's door, takes
// an item from its kind's stack or makes a new one; when the flight ends the item is hidden and
// stacked again. Made, Alive and Stacked expose those three counts, and Items lists only what is
// visible. The last test walks both screens to see which graphics take the pointer.
class CoinFlyTest : public UiTest {
protected:
    // The panels are registered before the main screen opens, and the layer's instance is read
    // only after that.
    CoinFlyTest() {
        RegisterBonusPanels();
        EXPECT_TRUE(MainScreen::Open());
        Wait(1.0);  // the main screen's open animation is over
        fly = UICoinFlyPanel::instance;
    }
    // The main screen keeps state outside the fixture, so it is reset for the next test.
    ~CoinFlyTest() override { MainScreen::ResetForTests(); }
    // The live fly items of the layer.
    std::vector<UICoinFlyItem*> Items() const {
        std::vector<UICoinFlyItem*> out;
        GameObject* items = Child(UI::UI_COIN_FLY_PANEL, "Content/items");
        if (!items) return out;
        // Finished items are kept for reuse, so inactive children are skipped.
        for (Transform* t : items->transform.Children())
            if (t->Owner().ActiveSelf()) out.push_back(t->Owner().GetComponent<UICoinFlyItem>());
        return out;
    }
    UICoinFlyPanel* fly = nullptr;
};

TEST(CoinFlyStart, ACreditedItemStartsBelowTheScreenAtItsScaledAndClampedX) {
    struct Case {
        float x;
        float startX;
    };
    // The middle rows give the scale, 26.5 / 3 = 8.8333 per unit, and 31.6 lands just inside the
    // limit at 279.13. At 60 the product would be 530, so it is cut to 280.
    for (const Case& c : {Case{60.0f, 280.0f}, Case{-60.0f, -280.0f}, Case{3.0f, 26.5f}, Case{0.0f, 0.0f},
                          Case{31.6f, 279.13333f}}) {
        const glm::vec2 s = UICoinFlyPanel::StartFor(c.x);
        EXPECT_FLOAT_EQ(s.x, c.startX) << c.x;
        EXPECT_EQ(s.y, -1000.0f);
    }
}

TEST_F(CoinFlyTest, ACreditedCoinRisesSpinsAndReachesTheDollarCounterWithin2AndAHalfSeconds) {
    ASSERT_NE(fly, nullptr);
    // A bare object with a position and a drop type is enough to be credited; x = 60 makes it
    // start at the clamped 280.
    GameObject& coin = world.CreateObject("Coin2");
    coin.transform.SetLocalPosition({60.0f, 0.0f, 0.0f});
    coin.AddComponent<DropWiget>().dropType = COIN2;
    // The board hands credited items to the panel manager's door.
    BoardPanelsDoor::Get().ShowFlyIn(coin);
    ASSERT_EQ(Items().size(), 1u);
    UICoinFlyItem* item = Items()[0];
    GameObject* labels = item->textImgGroup.Get();
    ASSERT_NE(labels, nullptr);
    // Of the label children, only the one that fits COIN2 may show.
    EXPECT_TRUE(labels->transform.GetChild(2)->Owner().ActiveSelf());
    EXPECT_FALSE(labels->transform.GetChild(0)->Owner().ActiveSelf());
    EXPECT_FLOAT_EQ(item->Owner().Rect()->anchoredPosition.x, item->frameOrigin.x + 280.0f);

    Wait(1.2);
    EXPECT_FALSE(labels->ActiveSelf()) << "the label turned into the coin";
    GameObject* spinning = item->coinTrans.Get();
    ASSERT_NE(spinning, nullptr);
    EXPECT_TRUE(spinning->ActiveSelf());
    // Positions are stored relative to frameOrigin, so it is subtracted before the height is
    // compared.
    const float y = item->Owner().Rect()->anchoredPosition.y - item->frameOrigin.y;
    EXPECT_GE(y, -200.0f);
    EXPECT_LE(y, 99.0f);

    // Together with the first wait this makes 2.55 seconds, just past the promised two and a half.
    Wait(1.35);
    EXPECT_EQ(fly->Alive(), 0);
    EXPECT_TRUE(Items().empty());
    // It ended on the dollar counter.
    const CanvasRect target = UiRect(*fly->dollarsGroup.Get());
    // The item can still be measured because it was stacked, not destroyed. Centres are compared,
    // since the two rectangles may differ in size.
    const CanvasRect end = UiRect(item->Owner());
    EXPECT_NEAR(end.min.x + end.size.x / 2, target.min.x + target.size.x / 2, 1.0f);
    EXPECT_NEAR(end.min.y + end.size.y / 2, target.min.y + target.size.y / 2, 1.0f);
    EXPECT_EQ(fly->Stacked(ItemType::Coin), 1);
}

TEST_F(CoinFlyTest, TenCoinsMakeTenItemsThatTheNextTenReuse) {
    // All ten are shown with no time passing between them, so none has returned and each must be
    // made new.
    for (int i = 0; i < 10; ++i) fly->Show(ItemType::Coin, 0, 0.01f, UICoinFlyPanel::StartFor(0.0f));
    EXPECT_EQ(fly->Made(ItemType::Coin), 10);
    EXPECT_EQ(fly->Alive(), 10);
    Wait(2.6);
    EXPECT_EQ(fly->Stacked(ItemType::Coin), 10);
    // A different index, amount and start show that a stacked coin can be reused for another look.
    // Ten taken from a stack of ten leave it empty.
    for (int i = 0; i < 10; ++i) fly->Show(ItemType::Coin, 1, 0.02f, UICoinFlyPanel::StartFor(5.0f));
    EXPECT_EQ(fly->Made(ItemType::Coin), 10) << "no new coins while the stack holds some";
    EXPECT_EQ(fly->Stacked(ItemType::Coin), 0);
    // Each kind has its own stack.
    fly->Show(ItemType::Token, 0, 1.0f, UICoinFlyPanel::StartFor(0.0f));
    EXPECT_EQ(fly->Made(ItemType::Token), 1);
    // Ten coins and one token are in flight, so the count must stay at 11.
    fly->Show(ItemType::Tower, 0, 1.0f, UICoinFlyPanel::StartFor(0.0f));
    EXPECT_EQ(fly->Alive(), 11) << "a tower shows nothing";
}

TEST_F(CoinFlyTest, ABottleShowsOneOfItsLabelsAndStopsAtItsHeight) {
    fly->Show(ItemType::Fruit, 27, 1.0f, UICoinFlyPanel::StartFor(-10.0f));
    ASSERT_EQ(Items().size(), 1u);
    GameObject* labels = Items()[0]->textImgGroup.Get();
    // Counts the visible labels instead of naming one, because the test does not fix which label
    // is picked.
    int shown = 0;
    for (Transform* t : labels->transform.Children()) shown += t->Owner().ActiveSelf();
    EXPECT_EQ(shown, 1);
    // A bottle is done after about a second, well before a coin's 2.5.
    Wait(1.05);
    EXPECT_EQ(fly->Alive(), 0);
    EXPECT_EQ(fly->Stacked(ItemType::Fruit), 1);
}

// The main screen and the fly-in layer cover the whole screen: only their
// buttons may take the pointer, and nothing sits at the usual hold point.
TEST_F(CoinFlyTest, NothingButButtonsTakesThePointerAndTheHoldPointIsFree) {
    // Items in flight are included so that the walk also meets their graphics.
    for (int i = 0; i < 5; ++i) fly->Show(ItemType::Coin, 0, 0.01f, UICoinFlyPanel::StartFor(0.0f));
    Wait(0.5);
    std::vector<std::string> takers;
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        // A hidden object ends the walk for its whole subtree, since its children cannot be seen
        // either.
        if (!o.ActiveSelf()) return;
        if (auto* g = o.GetComponent<Graphic>(); g && g->raycastTarget) {
            takers.push_back(o.transform.HierarchyPath());
            const bool isButton = o.GetComponent<Button>() != nullptr;
            EXPECT_TRUE(isButton) << o.transform.HierarchyPath() << " takes the pointer but is no button";
            // The hold point (window 270, 600 of 540 x 960) is canvas (375, 500) from the bottom.
            const CanvasRect r = UiRect(o);
            // The window counts y from the top and the canvas from the bottom: 960 - 600 = 360,
            // and 1334 * 360 / 960 = 500.25. A rectangle whose edge touches the point counts as
            // covering it.
            const glm::vec2 hold{375.0f, 1334.0f * 360.0f / 960.0f};
            EXPECT_FALSE(hold.x >= r.min.x && hold.x <= r.min.x + r.size.x && hold.y >= r.min.y &&
                         hold.y <= r.min.y + r.size.y)
                << o.transform.HierarchyPath() << " covers the hold point";
        }
        for (Transform* t : o.transform.Children()) walk(t->Owner());
    };
    walk(*panels->GetUI(UI::UIMAINPANEL).Get());
    walk(*panels->GetUI(UI::UI_COIN_FLY_PANEL).Get());
    // Keeps the test from passing merely because the walk found nothing.
    EXPECT_GE(takers.size(), 9u) << "the balance groups and the buttons take the pointer";
}

}  // namespace
}  // namespace tumbla::test
