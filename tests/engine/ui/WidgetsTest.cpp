/*
 * Drives the input field, layout group, scroll rectangle and slider mainly through simulated
 * input, then reads back their values, rectangles and change events. Input goes into the shared
 * InputState and reaches the widgets when the event system processes a frame, which also rebuilds
 * layout. Values set straight from code, such as SetText, SetValue and ScrollBy, are checked
 * against the same limits.
 */
#include "UiTestSupport.h"

#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"

namespace tumbla::test {
namespace {

class WidgetsTest : public UiFixture {
protected:
    void Type(const std::string& text) {
        // The frame begins before the text is fed in and is processed after it, so one call is one
        // frame carrying just this input.
        input.BeginFrame();
        input.OnText(text);
        Process();
    }
    void Key(tumbla::Key k) {
        input.BeginFrame();
        input.OnKeyDown(k);
        Process();
    }
};

TEST_F(WidgetsTest, InputFieldTakesFocusOnPressAndFiltersByContentTypeAndLimit) {
    UiImage& box = ImageAt("Phone", nullptr, {100, 100}, {300, 60});
    UiText& shown = MakeAt("Text", &box.Owner(), {0, 0}, {300, 60}).AddComponent<UiText>();
    // The text covers the whole box. It must let the press through so that the box, which holds
    // the field, receives it.
    shown.raycastTarget = false;
    InputField& field = box.Owner().AddComponent<InputField>();
    field.textComponent = ComponentRef<UiText>::From(&shown);
    field.contentType = InputField::ContentType::Digits;
    field.characterLimit = 5;
    std::vector<std::string> changes;
    field.onValueChanged.AddListener([&](const std::string& t) { changes.push_back(t); });
    std::string ended;
    field.onEndEdit.AddListener([&](const std::string& t) { ended = t; });

    Type("12");
    EXPECT_EQ(field.Text(), "");  // not focused yet
    Click({150, 130});
    ASSERT_TRUE(field.IsFocused());
    // The digit filter leaves 123456 and the limit of 5 drops the last one.
    Type("1a2-3 456");
    EXPECT_EQ(field.Text(), "12345");
    Key(tumbla::Key::Backspace);
    EXPECT_EQ(field.Text(), "1234");
    // Backspace left room for one more digit. Home moves the caret to the front, so the 9 goes in
    // before the 1.
    Key(tumbla::Key::Home);
    Type("9");
    EXPECT_EQ(field.Text(), "91234");
    Key(tumbla::Key::Enter);
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(ended, "91234");
    EXPECT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), "91234");
}

TEST_F(WidgetsTest, EmailFieldsRefuseSpacesAndControlCharacters) {
    GameObject& o = ImageAt("Mail", nullptr, {0, 0}, {100, 40}).Owner();
    InputField& field = o.AddComponent<InputField>();
    field.contentType = InputField::ContentType::EmailAddress;
    field.SetText("a b@c.d\t");
    EXPECT_EQ(field.Text(), "ab@c.d");
}

TEST_F(WidgetsTest, VerticalLayoutStacksRowsAndTheFitterSizesTheContent) {
    GameObject& content = MakeAt("Content", nullptr, {0, 0}, {400, 0});
    // Anchored and pivoted at the top left, the content keeps its top edge and grows downwards
    // when the fitter sets its height.
    content.Rect()->anchorMin = content.Rect()->anchorMax = content.Rect()->pivot = glm::vec2(0.0f, 1.0f);
    content.Rect()->anchoredPosition = {0, 0};
    VerticalLayoutGroup& group = content.AddComponent<VerticalLayoutGroup>();
    group.spacing = 10;
    group.padding = {5, 5, 20, 20};
    content.AddComponent<ContentSizeFitter>().verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    std::vector<GameObject*> rows;
    for (int i = 0; i < 3; ++i) {
        GameObject& row = MakeAt("Row" + std::to_string(i), &content, {0, 0}, {400, 50});
        row.AddComponent<LayoutElement>().preferredHeight = 50;
        row.AddComponent<UiImage>();
        rows.push_back(&row);
    }
    Process();  // layout is rebuilt before the raycast walk
    // Three rows have two gaps: 20 + 150 + 20 + 20 = 210.
    EXPECT_NEAR(UiRect(content, layout).size.y, 20 + 3 * 50 + 2 * 10 + 20, 1e-3f);
    const float top = layout.size.y;
    EXPECT_NEAR(UiRect(*rows[0], layout).Max().y, top - 20, 1e-3f);
    EXPECT_NEAR(UiRect(*rows[1], layout).Max().y, top - 20 - 50 - 10, 1e-3f);
    EXPECT_NEAR(UiRect(*rows[2], layout).min.y, top - 20 - 3 * 50 - 2 * 10, 1e-3f);
}

TEST_F(WidgetsTest, ScrollRectDragsTheContentAndStopsAtItsEnds) {
    GameObject& viewport = MakeAt("Viewport", nullptr, {100, 100}, {300, 200});
    viewport.AddComponent<UiImage>();
    viewport.AddComponent<RectMask2D>();
    GameObject& content = MakeAt("Content", &viewport, {0, 0}, {300, 600});
    RectTransform& rt = *content.Rect();
    rt.anchorMin = rt.anchorMax = rt.pivot = glm::vec2(0.0f, 1.0f);
    rt.anchoredPosition = {0, 0};
    ScrollRect& scroll = viewport.AddComponent<ScrollRect>();
    scroll.content = content.Handle();
    scroll.viewport = viewport.Handle();
    scroll.inertia = false;
    Process();
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 1.0f, 1e-4f);

    Down({200, 150});
    MoveTo({200, 200});
    MoveTo({200, 250});
    // The pointer travels 100 units up. The check asks for more than 50, so it does not fix how
    // much of the travel goes into starting the drag.
    Up({200, 250});
    EXPECT_GT(rt.anchoredPosition.y, 50.0f);
    EXPECT_LT(scroll.VerticalNormalizedPosition(), 1.0f);

    scroll.ScrollBy({0, 10000});
    EXPECT_NEAR(rt.anchoredPosition.y, 400.0f, 1e-3f);  // content 600 in a 200 view
    EXPECT_NEAR(scroll.VerticalNormalizedPosition(), 0.0f, 1e-4f);
}

TEST_F(WidgetsTest, SliderFollowsThePressAndRoundsWholeNumbers) {
    GameObject& track = ImageAt("Track", nullptr, {100, 100}, {400, 40}).Owner();
    Slider& s = track.AddComponent<Slider>();
    s.maxValue = 10;
    s.wholeNumbers = true;
    std::vector<float> seen;
    s.onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    // 33 % of a range up to 10 is 3.3, which rounds to 3.
    Click({100 + 400 * 0.33f, 120});
    EXPECT_FLOAT_EQ(s.Value(), 3.0f);
    s.SetValue(42);
    EXPECT_FLOAT_EQ(s.Value(), 10.0f);
    // The press and release together report 3 once, and 42 is reported after clamping, as 10.
    EXPECT_EQ(seen, (std::vector<float>{3.0f, 10.0f}));
}

}  // namespace
}  // namespace tumbla::test
