/*
 * Builds a demo screen as a tree of objects under one "Canvas" root and wires its controls to a
 * small state record. The constructor creates the root and stores its handle, then runs the build
 * steps, which look the root up and hang their widgets on it. Input later arrives through
 * callbacks that update the state, change the widgets concerned and print a line. Those callbacks
 * capture the screen itself, so it must outlive the widgets; other objects are reached through
 * handles that are checked at the time of use.
 */
#include "SampleUiScreen.h"

#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/ButtonBehaviours.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiTweens.h"
#include "game/foundation/UtilTween.h"
#include "game/foundation/UtilUi.h"
#include "game/presentation/TextEffects.h"
#include "game/presentation/UiAnimations.h"

namespace tumbla::sample {
namespace {

constexpr const char* kAtlas = "SpriteAtlas/UIAtlas";
const glm::vec4 kGold{1.0f, 0.84f, 0.2f, 1.0f};

// A rectangle placed at `anchor` (0..1 of the parent, also its pivot),
// offset by `pos` canvas units.
GameObject& Node(World& w, GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 pos,
                 glm::vec2 size) {
    GameObject& o = w.CreateObject(name, &parent.transform);
    RectTransform& rt = o.AddRect();
    // With the pivot equal to the anchor, `pos` is the gap between matching edges or corners. The
    // title at {0.5, 1} with y -30 and height 90 spans 30 to 120 units below the top, so the
    // balance at -140 leaves a gap of 20.
    rt.anchorMin = rt.anchorMax = rt.pivot = anchor;
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return o;
}

// Makes a child that fills its parent. With the anchors at opposite corners, sizeDelta is added to
// the parent's size, so zero matches it and a negative value set by the caller insets it.
GameObject& Stretch(World& w, GameObject& parent, const std::string& name) {
    GameObject& o = w.CreateObject(name, &parent.transform);
    RectTransform& rt = o.AddRect();
    rt.anchorMin = glm::vec2(0.0f);
    rt.anchorMax = glm::vec2(1.0f);
    rt.sizeDelta = glm::vec2(0.0f);
    return o;
}

UiImage& Img(GameObject& o, const std::string& sprite, glm::vec4 color = glm::vec4(1.0f)) {
    UiImage& img = o.AddComponent<UiImage>();
    img.SetSprite(kAtlas, sprite);
    SpritePtr s = img.GetSprite();
    // Sprites with slice borders stretch without distorting their edges; others, and a sprite that
    // was not found, are drawn plain. A caller that needs another type, such as a radial fill,
    // sets it afterwards.
    img.type = s && s->IsSliced() ? UiImageType::Sliced : UiImageType::Simple;
    img.color = color;
    return img;
}

UiText& Txt(GameObject& o, const std::string& text, float size, glm::vec4 color = glm::vec4(1.0f),
            HorizontalAlign align = HorizontalAlign::Center) {
    UiText& t = o.AddComponent<UiText>();
    t.text = text;
    t.fontSize = size;
    t.color = color;
    t.align = align;
    t.verticalAlign = VerticalAlign::Middle;
    // Labels lie on top of their buttons, so they must not catch the press meant for the button.
    t.raycastTarget = false;
    return t;
}

// Puts the image on the button object itself and the label in a stretched child, so callers can
// fetch the image from the returned object. The click action is left to the caller.
GameObject& LabelledButton(World& w, GameObject& parent, const std::string& name, const std::string& label,
                           const std::string& sprite, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
    GameObject& b = Node(w, parent, name, anchor, pos, size);
    Img(b, sprite);
    b.AddComponent<Button>();
    b.AddComponent<ButtonHover>();
    Txt(Stretch(w, b, "Text"), label, 32);
    return b;
}

}  // namespace

// Nested widgets need their full path below the root: "Buttons/Add" gives "Canvas/Buttons/Add".
// The prefix must match the root name used in the constructor.
std::string SampleUiScreen::PathOf(const std::string& widget) {
    return "Canvas/" + widget;
}

SampleUiScreen::SampleUiScreen(World& w) : world(w) {
    GameObject& root = world.CreateObject("Canvas");
    root.AddRect();
    root.AddComponent<Canvas>();
    // Must be set before the build steps, which dereference this handle without a check.
    canvas = root.Handle();
    Img(Stretch(world, root, "Background"), "white", {0.10f, 0.13f, 0.24f, 1.0f});
    BuildHeader();
    BuildButtons();
    BuildSlider();
    BuildTabs();
    BuildList();
    BuildDecor();
    BuildPhoneField();
    // Built last, so the pop-up layer is the root's last child, after the widgets it is meant to
    // cover.
    BuildPopup();
}

void SampleUiScreen::BuildHeader() {
    GameObject& root = *canvas.Get();
    GameObject& title = Node(world, root, "Title", {0.5f, 1.0f}, {0, -30}, {520, 90});
    Img(title, "panel_title", {0.85f, 0.25f, 0.3f, 1.0f});
    Txt(Stretch(world, title, "Text"), "<b>Widget sample</b>", 40);

    GameObject& balance = Node(world, root, "Balance", {0.5f, 1.0f}, {0, -140}, {420, 80});
    Img(balance, "frm34", {0.2f, 0.22f, 0.35f, 1.0f});
    Img(Node(world, balance, "Icon", {0.0f, 0.5f}, {14, 0}, {64, 64}), "icn_token");
    GameObject& value = Node(world, balance, "Value", {1.0f, 0.5f}, {-24, 0}, {300, 70});
    Txt(value, "0", 44, kGold, HorizontalAlign::Right);
    // Sits on the same object as the text, so the one handle kept below lets the Add button reach
    // the roll. The starting "0" matches the initial coin count.
    value.AddComponent<TextRoll>();
    coinsText = value.Handle();
}

void SampleUiScreen::BuildButtons() {
    GameObject& root = *canvas.Get();
    GameObject& row = Node(world, root, "Buttons", {0.5f, 1.0f}, {0, -250}, {700, 100});
    row.AddComponent<UiImage>().color = glm::vec4(0.0f);  // layout frame only
    // The row is invisible, so it must not take presses either.
    row.GetComponent<UiImage>()->raycastTarget = false;

    GameObject& add =
        LabelledButton(world, row, "Add", "+250", "btn_red_162", {0.0f, 0.5f}, {0, 0}, {220, 90});
    // Anchored to the top right corner and pushed 14 units outwards both ways, so the badge
    // overhangs the button.
    GameObject& badge = Node(world, add, "Badge", {1.0f, 1.0f}, {14, 14}, {48, 48});
    Img(badge, "icn_dollar");
    badge.tag = Util::kNoGrayTag;
    addButton = add.Handle();
    Util::AddClick(add, [this](GameObject&) {
        // The roll needs both ends, so the old balance is kept before adding: the first click
        // rolls 0 to 250, the second 250 to 500. The state jumps at once; only the shown number
        // takes time.
        const std::int64_t before = state.coins;
        state.coins += 250;
        if (GameObject* t = coinsText.Get()) t->GetComponent<TextRoll>()->ChangeText(before, state.coins);
        std::printf("click Add: coins %lld\n", static_cast<long long>(state.coins));
    });

    GameObject& gray =
        LabelledButton(world, row, "Gray", "Gray", "btn_grey_162", {0.5f, 0.5f}, {0, 0}, {220, 90});
    Util::AddClick(gray, [this](GameObject&) {
        // One button works both ways: the first press grays Add, the next restores it. The flag is
        // passed on as the wanted state, so the two stay in step.
        state.grayed = !state.grayed;
        if (GameObject* a = addButton.Get())
            Util::ObjUnEnable(*a, state.grayed, Util::GrayCast::ToggleTouches);
        std::printf("click Gray: add button %s\n", state.grayed ? "grayed" : "coloured");
    });

    GameObject& open =
        LabelledButton(world, row, "Open", "Open", "btn_red_162", {1.0f, 0.5f}, {0, 0}, {220, 90});
    UiImage& shine = *open.GetComponent<UiImage>();
    shine.material = "UI/Unlit/Flowlight";
    // The tween below repeats forever and could outlast the image, so it holds a reference it can
    // test instead of a raw pointer.
    const ComponentRef<UiImage> shineRef = ComponentRef<UiImage>::From(&shine);
    // Each pass drives the sweep position from 0 to 1 in 1.2 seconds. Linear easing keeps the
    // speed even, and -1 repeats without end.
    Tweens::Virtual(0.0f, 1.0f, 1.2f,
                    [shineRef](float t) {
                        if (UiImage* img = shineRef.Get())
                            img->materialParams = {{"_MoveTime", glm::vec4(t)}, {"_Power", glm::vec4(0.8f)}};
                    })
        .SetEase(Ease::Linear)
        .SetLoops(-1)
        .SetTarget(open.Handle());
    // The pop-up does not exist yet at this point. That is fine because OpenPopup looks up its
    // handles when clicked, after construction.
    Util::AddClick(open, [this](GameObject&) { OpenPopup(); });
}

void SampleUiScreen::BuildSlider() {
    GameObject& root = *canvas.Get();
    GameObject& label = Node(world, root, "SliderLabel", {0.5f, 1.0f}, {0, -370}, {560, 50});
    Txt(label, "Volume 0%", 30, glm::vec4(0.85f, 0.88f, 1.0f, 1.0f));
    sliderLabel = label.Handle();

    GameObject& track = Node(world, root, "Slider", {0.5f, 1.0f}, {0, -430}, {560, 36});
    Img(track, "frm17", {0.35f, 0.37f, 0.5f, 1.0f});
    GameObject& fill = Stretch(world, track, "Fill");
    Img(fill, "white", {0.3f, 0.85f, 0.45f, 1.0f}).raycastTarget = false;
    GameObject& handle = Node(world, track, "Handle", {0.0f, 0.5f}, {0, 0}, {56, 56});
    // Node made the pivot the left edge, like the anchor. Centring it puts the middle of the
    // handle, not its edge, on the slider position.
    handle.Rect()->pivot = glm::vec2(0.5f);
    Img(handle, "icn_token").raycastTarget = false;
    Slider& slider = track.AddComponent<Slider>();
    slider.fillRect = fill.Handle();
    slider.handleRect = handle.Handle();
    // Set before the listener is added and without notifying, so building the screen prints
    // nothing; the label already reads 0%.
    slider.SetValueWithoutNotify(0.0f);
    Util::AddSlider(
        track,
        [this](GameObject&, float v) {
            state.slider = v;
            if (GameObject* l = sliderLabel.Get()) {
                // Adding 0.5 before the cast rounds to the nearest whole percent: 0.456 becomes
                // 46.1 and shows 46.
                l->GetComponent<UiText>()->text = "Volume <color=#7CFC9A>" +
                                                  std::to_string(static_cast<int>(v * 100.0f + 0.5f)) +
                                                  "%</color>";
            }
            std::printf("slider: %.2f\n", v);
        },
        std::string());
}

void SampleUiScreen::BuildTabs() {
    GameObject& root = *canvas.Get();
    GameObject& bar = Node(world, root, "Tabs", {0.5f, 1.0f}, {0, -500}, {600, 80});
    ToggleMenu& menu = bar.AddComponent<ToggleMenu>();
    const char* names[] = {"Day", "Night", "Cash"};
    for (int i = 0; i < 3; ++i) {
        // Steps of 205 with tabs 190 wide leave gaps of 15, and the third tab ends at 410 + 190 =
        // 600, the width of the bar. A different number of tabs needs new sizes.
        GameObject& tab = Node(world, bar, names[i], {0.0f, 0.5f}, {i * 205.0f, 0}, {190, 70});
        Img(tab, "btn_grey_84");
        tab.AddComponent<Button>();
        Txt(Stretch(world, tab, "Text"), names[i], 28);
    }
    const ObjectHandle barHandle = bar.Handle();
    // Repaints every tab from the new index instead of undoing the previous one, so the colours
    // are right whatever was selected before.
    menu.onSelect = [this, barHandle](int index, int previous) {
        state.tab = index;
        GameObject* b = barHandle.Get();
        if (!b) return;
        // Child position stands for tab index, and each child is expected to have an image. Adding
        // anything else under the bar would shift the indices or dereference a missing image.
        const auto& tabs = b->transform.Children();
        for (size_t i = 0; i < tabs.size(); ++i) {
            tabs[i]->Owner().GetComponent<UiImage>()->SetSprite(
                kAtlas, static_cast<int>(i) == index ? "btn_red_84" : "btn_grey_84");
        }
        std::printf("tab %d (was %d)\n", index, previous);
    };
}

void SampleUiScreen::BuildList() {
    GameObject& root = *canvas.Get();
    GameObject& viewport = Node(world, root, "List", {0.5f, 1.0f}, {0, -600}, {600, 330});
    Img(viewport, "frm17", {0.16f, 0.18f, 0.3f, 1.0f});
    viewport.AddComponent<RectMask2D>();
    // Not made with Node, because its anchors differ: it spans the viewport's width but hangs from
    // the top edge, so it grows downwards as rows are added.
    GameObject& content = world.CreateObject("Content", &viewport.transform);
    RectTransform& rt = content.AddRect();
    rt.anchorMin = {0.0f, 1.0f};
    rt.anchorMax = {1.0f, 1.0f};
    rt.pivot = {0.5f, 1.0f};
    // Horizontally this is relative to the parent: 600 - 20 gives 580. The height of zero is only
    // a start, since the size fitter below sets it.
    rt.sizeDelta = {-20.0f, 0.0f};
    rt.anchoredPosition = {0.0f, -10.0f};
    VerticalLayoutGroup& group = content.AddComponent<VerticalLayoutGroup>();
    group.spacing = 8.0f;
    group.childControlWidth = true;
    group.childForceExpandWidth = true;
    // Sizes the content to its rows: eight of 70 plus seven gaps of 8 come to 616, against a
    // viewport of 330, so there is something to scroll.
    content.AddComponent<ContentSizeFitter>().verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 8; ++i) {
        GameObject& row = world.CreateObject("Row" + std::to_string(i), &content.transform);
        row.AddRect().sizeDelta = {560, 70};
        // The same 70 as in the rect above; the layout works from this preferred height, so change
        // both together. The width of 560 is replaced by the group, which controls child widths.
        row.AddComponent<LayoutElement>().preferredHeight = 70.0f;
        // Rows let presses through to the viewport's image, the object that carries the
        // ScrollRect. The tint alternates between even and odd rows.
        Img(row, "frm26", i % 2 ? glm::vec4(0.8f, 0.85f, 1.0f, 1.0f) : glm::vec4(1.0f)).raycastTarget = false;
        GameObject& text = Stretch(world, row, "Text");
        text.Rect()->sizeDelta = {-40.0f, 0.0f};
        Txt(text, "Cash-out #" + std::to_string(1001 + i) + "   <color=#7CFC9A>$2.00</color>", 28,
            glm::vec4(0.92f, 0.94f, 1.0f, 1.0f), HorizontalAlign::Left);
    }
    // Image, mask and scrolling all share the viewport object, so the area that clips is also the
    // area that takes the drag.
    ScrollRect& scroll = viewport.AddComponent<ScrollRect>();
    scroll.content = content.Handle();
    scroll.viewport = viewport.Handle();
}

void SampleUiScreen::BuildDecor() {
    GameObject& root = *canvas.Get();
    GameObject& spinner = Node(world, root, "Spinner", {0.0f, 0.0f}, {80, 260}, {90, 90});
    // A centred pivot makes it turn about its middle, not its corner. It also moves the rect: the
    // centre is now at 80, 260, so the 90-wide icon spans 35 to 125 across.
    spinner.Rect()->pivot = glm::vec2(0.5f);
    Img(spinner, "icn_hourglass");
    spinner.AddComponent<CircleLoading>();

    GameObject& energy = Node(world, root, "Energy", {0.5f, 0.0f}, {0, 200}, {150, 150});
    UiImage& ring = Img(energy, "white", {0.25f, 0.3f, 0.45f, 1.0f});
    ring.raycastTarget = false;
    GameObject& fill = Stretch(world, energy, "Fill");
    UiImage& radial = Img(fill, "icn_energy");
    // Replaces the type Img chose from the sprite; the fill settings below apply to a filled
    // image.
    radial.type = UiImageType::Filled;
    radial.fillMethod = FillMethod::Radial360;
    radial.fillOrigin = 2;
    radial.fillAmount = 1.0f;
    // Starts from the full amount set above, drops to 0.2 in 1.5 seconds and returns, so one whole
    // cycle takes 3 seconds.
    Tweens::DOFillAmount(radial, 0.2f, 1.5f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);

    GameObject& arrow = Node(world, root, "Arrow", {1.0f, 0.0f}, {-80, 240}, {64, 64});
    arrow.Rect()->pivot = glm::vec2(0.5f);
    Img(arrow, "icn_giftcard");
    DoAnchorMove& bob = arrow.AddComponent<DoAnchorMove>();
    bob.offset = {0.0f, 30.0f};

    GameObject& hint = Node(world, root, "Hint", {0.5f, 0.0f}, {0, 36}, {640, 50});
    Txt(hint, "Tap the buttons, type a phone number", 26, glm::vec4(0.8f, 0.85f, 1.0f, 1.0f));
    ImageFadeAnimation& fade = hint.AddComponent<ImageFadeAnimation>();
    // The hint fades down to 0.35 and back without end, so it pulses but stays readable.
    fade.endValue = 0.35f;
    fade.loop = -1;
    fade.loopType = LoopType::Yoyo;
}

void SampleUiScreen::BuildPhoneField() {
    GameObject& root = *canvas.Get();
    GameObject& box = Node(world, root, "Phone", {0.5f, 0.0f}, {0, 92}, {440, 60});
    Img(box, "frm17", {0.35f, 0.37f, 0.5f, 1.0f});
    GameObject& shown = Stretch(world, box, "Text");
    // Leaves the text 408 of the box's 440 units. The placeholder gets the same inset, so typed
    // digits appear exactly where the hint was.
    shown.Rect()->sizeDelta = {-32.0f, 0.0f};
    UiText& text = Txt(shown, "", 30, glm::vec4(1.0f), HorizontalAlign::Left);
    GameObject& hint = Stretch(world, box, "Placeholder");
    hint.Rect()->sizeDelta = {-32.0f, 0.0f};
    Txt(hint, "Phone number", 30, glm::vec4(0.7f, 0.74f, 0.85f, 0.8f), HorizontalAlign::Left);
    InputField& field = box.AddComponent<InputField>();
    field.textComponent = ComponentRef<UiText>::From(&text);
    field.placeholder = hint.Handle();
    field.contentType = InputField::ContentType::Digits;
    field.characterLimit = 11;
    // Runs when editing ends, not on each key, so the stored number stays at its previous value
    // while the user types.
    field.onEndEdit.AddListener([this](const std::string& value) {
        state.phone = value;
        std::printf("phone: %s\n", value.c_str());
    });
}

void SampleUiScreen::BuildPopup() {
    GameObject& root = *canvas.Get();
    GameObject& layer = Stretch(world, root, "PopupLayer");
    popupLayer = layer.Handle();
    GameObject& mask = Stretch(world, layer, "Mask");  // first child: UICloseTweenAni hides it
    Img(mask, "white", {0.0f, 0.0f, 0.0f, 0.6f});
    // The mask and the panel are hidden separately while the layer stays active, so OpenPopup has
    // to show both.
    mask.SetActive(false);

    GameObject& panel = Node(world, layer, "Popup", {0.5f, 0.5f}, {0, 0}, {560, 420});
    Img(panel, "panel_bg", {0.98f, 0.96f, 0.9f, 1.0f});
    panel.AddComponent<CanvasGroup>();
    GameObject& head = Node(world, panel, "Title", {0.5f, 1.0f}, {0, 36}, {420, 80});
    Img(head, "panel_title", {0.85f, 0.25f, 0.3f, 1.0f});
    Txt(Stretch(world, head, "Text"), "Reward", 36);
    GameObject& body = Node(world, panel, "Body", {0.5f, 0.5f}, {0, 10}, {480, 200});
    Txt(body, "<color=#FFD24A><size=44>Congratulations!</size></color>\nYou got <b>250</b> coins.", 32);
    GameObject& close = Node(world, panel, "Close", {1.0f, 1.0f}, {20, 20}, {64, 64});
    Img(close, "btn_close");
    close.AddComponent<Button>();
    close.AddComponent<ButtonEffect>().isChangeScale = true;
    // Closing goes through ClosePopup so that the panel is hidden only after its animation.
    Util::AddClick(close, [this](GameObject&) { ClosePopup(); });
    panel.SetActive(false);
    popup = panel.Handle();
}

void SampleUiScreen::OpenPopup() {
    GameObject* layer = popupLayer.Get();
    GameObject* panel = popup.Get();
    // The panel stays active until its closing tween completes, so a request during the closing is
    // ignored too, and `opened` counts only the openings that went ahead.
    if (!layer || !panel || panel->ActiveSelf()) return;
    // Relies on the mask being the layer's first child; inserting another child before it would
    // activate the wrong object.
    layer->transform.Children().front()->Owner().SetActive(true);
    panel->SetActive(true);
    Util::UITweenAni(panel->transform);
    ++state.opened;
    std::printf("popup opened\n");
}

// Starts the closing animation and returns at once. The panel is switched off in the completion
// callback, since hiding it here would cut the animation short.
void SampleUiScreen::ClosePopup() {
    GameObject* panel = popup.Get();
    if (!panel) return;
    // A copy of the handle keeps the callback independent of this screen, and the check inside
    // covers a panel destroyed before the tween ends.
    const ObjectHandle handle = popup;
    Util::UICloseTweenAni(panel->transform).OnComplete([handle] {
        if (GameObject* p = handle.Get()) p->SetActive(false);
    });
    // Counted when closing starts, so it can go up while the panel is still visible.
    ++state.closed;
    std::printf("popup closing\n");
}

}  // namespace tumbla::sample
