// The collection book: which bottles show, which open a letter, and the
// letter view.

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/bonus/BonusPanels.h"
#include "game/bonus/UICollectionPanel.h"
#include "game/core/UI.h"
#include "game/state/UserData.h"

namespace tumbla::test {
namespace {

// Checks the collection book on two levels: LookOf decides what a slot shows from the owned
// fruits, and the opened panel must agree with it. Pressing an owned bottle shows the letter with
// the same index on a parchment. The letters are held statically, so the fixture resets them
// before and after each test.
class CollectionTest : public UiTest {
protected:
    CollectionTest() {
        RegisterBonusPanels();
        UICollectLetter::ResetForTests();
    }
    ~CollectionTest() override { UICollectLetter::ResetForTests(); }
    // Three bottles make a line: 27 is line9/btn0, and 38 is line12/btn2, the last slot.
    GameObject* Bottle(int32_t b) const {
        return Child(UI::UICOLLECTIONPANEL,
                     "Content/content/line" + std::to_string(b / 3) + "/btn" + std::to_string(b % 3));
    }
};

TEST_F(CollectionTest, SlotsShowOwnedBottlesShadowsAndNothingPastTheLast) {
    UserData::AddFruit(0);
    UserData::AddFruit(27);
    UserData::AddFruit(37);
    struct Case {
        int32_t b;
        const char* sprite;  // nullptr: hidden
        bool owned;
    };
    // The rows take bottles from all three sprite groups, owned and not. Thirteen lines of three
    // give slots 0 to 38, so 39 is the first with no look at all.
    for (const Case& c :
         {Case{0, "icn_bottle_1", true}, Case{1, "icn_bottle_shadow_1", false},
          Case{13, "icn_bottle_shadow_2", false}, Case{27, "icn_bottle_3", true},
          Case{37, "icn_bottle_3", true}, Case{38, "icn_bottle_shadow_3", false}, Case{39, nullptr, false}}) {
        auto look = UICollectLine::LookOf(c.b);
        ASSERT_EQ(look.has_value(), c.sprite != nullptr) << c.b;
        // Only the hidden slot gets here without a value; the assertion above has already matched
        // it to the table.
        if (!look) continue;
        EXPECT_EQ(look->sprite, c.sprite) << c.b;
        EXPECT_EQ(look->owned, c.owned) << c.b;
    }
    // Slot 38 has no bottle: a shadow even when every kind is owned.
    for (int32_t k = 0; k < UserData::FruitKinds; ++k) UserData::AddFruit(k);
    EXPECT_FALSE(UICollectLine::LookOf(38)->owned);
}

TEST_F(CollectionTest, TheBookHasThirteenLinesAndAnOwnedBottleOpensItsLetter) {
    // The fruit is added before the book opens, so the bottle is already owned when its line is
    // filled.
    UserData::AddFruit(27);
    ASSERT_TRUE(panels->Show(UI::UICOLLECTIONPANEL));
    Wait(0.5);
    for (int32_t l = 0; l < 13; ++l)
        EXPECT_NE(Child(UI::UICOLLECTIONPANEL, "Content/content/line" + std::to_string(l)), nullptr) << l;
    // The upper bound: one line more would start at slot 39.
    EXPECT_EQ(Child(UI::UICOLLECTIONPANEL, "Content/content/line13"), nullptr);
    ASSERT_NE(Bottle(38), nullptr);
    EXPECT_EQ(Bottle(38)->GetComponent<UiImage>()->spriteName, "icn_bottle_shadow_3");
    // Slot 38 is drawn but cannot be pressed, just like bottle 26, which exists but is not owned.
    EXPECT_FALSE(Bottle(38)->GetComponent<Button>()->interactable);
    EXPECT_FALSE(Bottle(26)->GetComponent<Button>()->interactable);
    EXPECT_EQ(Bottle(27)->GetComponent<UiImage>()->spriteName, "icn_bottle_3");

    // With 38 letters the valid indices are 0 to 37, which is why slot 38 has none to open.
    ASSERT_EQ(UICollectLetter::letters().size(), 38u);
    Bottle(27)->GetComponent<Button>()->onClick.Invoke();
    Wait(0.3);
    GameObject* letter = Child(UI::UICOLLECTIONPANEL, "Content/collectLetter");
    ASSERT_NE(letter, nullptr);
    EXPECT_TRUE(letter->ActiveSelf());
    EXPECT_EQ(Child(UI::UICOLLECTIONPANEL, "Content/collectLetter/content/letterText")
                  ->GetComponent<UiText>()
                  ->text,
              UICollectLetter::letters()[27]);
    // Exactly one parchment shows; for bottle 27 it is index 2, in step with its sprite
    // "icn_bottle_3".
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Child(UI::UICOLLECTIONPANEL, "Content/collectLetter/content/parchment" + std::to_string(i))
                      ->ActiveSelf(),
                  i == 2)
            << i;
    // A letter that does not exist leaves the view as it is; close hides it.
    letter->GetComponent<UICollectLetter>()->ShowLetter(38);
    // Index 38 is one past the last letter, so the text of bottle 27 must still be there.
    EXPECT_EQ(Child(UI::UICOLLECTIONPANEL, "Content/collectLetter/content/letterText")
                  ->GetComponent<UiText>()
                  ->text,
              UICollectLetter::letters()[27]);
    Press(UI::UICOLLECTIONPANEL, "Content/collectLetter/content/closeBtn");
    // Closing only deactivates the view, so the pointer taken earlier is still good to read.
    EXPECT_FALSE(letter->ActiveSelf());
}

}  // namespace
}  // namespace tumbla::test
