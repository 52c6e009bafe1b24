/*
 * Draws a network's full-screen video out of plain UI widgets and repaints it from the seconds
 * played. Build makes the object tree once and returns handles to the parts that change; the
 * caller keeps them and passes them back to Update. Nothing is stored here between calls, so what
 * Update paints depends only on the played and total values. Update looks each handle up again and
 * skips a part that does not resolve, without holding up the others.
 */
#include "services/ads/AdVideoOverlay.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace tumbla {
namespace {

// Both anchors sit on one point, so sizeDelta is the widget's full size and the position is its
// centre, measured from that point of the parent.
RectTransform& Place(GameObject& object, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    RectTransform& rt = object.AddRect();
    rt.anchorMin = rt.anchorMax = anchor;
    rt.pivot = {0.5f, 0.5f};
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    return rt;
}

// Anchors on opposite corners with a zero sizeDelta make the widget exactly as large as its
// parent, whatever the screen size.
void Stretch(GameObject& object) {
    RectTransform& rt = object.AddRect();
    rt.anchorMin = {0.0f, 0.0f};
    rt.anchorMax = {1.0f, 1.0f};
    rt.sizeDelta = {0.0f, 0.0f};
}

UiImage& Fill(GameObject& object, glm::vec4 color, bool takesTouches = false) {
    UiImage& image = object.AddComponent<UiImage>();
    image.color = color;
    image.raycastTarget = takesTouches;
    return image;
}

// Labels take no touches, so a press on the close button's text is left to the button's own image.
// Rich text is off, so markup characters in a network name show as written.
UiText& Label(World& world, GameObject& parent, const char* name, const std::string& text, float size,
              glm::vec2 anchor, glm::vec2 position, glm::vec2 box) {
    GameObject& object = world.CreateObject(name, &parent.transform);
    Place(object, anchor, position, box);
    UiText& label = object.AddComponent<UiText>();
    label.text = text;
    label.fontSize = size;
    label.align = HorizontalAlign::Center;
    label.verticalAlign = VerticalAlign::Middle;
    label.richText = false;
    label.raycastTarget = false;
    label.color = {1.0f, 1.0f, 1.0f, 1.0f};
    return label;
}

}  // namespace

AdVideoOverlayParts AdVideoOverlay::Build(World& world, const std::string& networkName, std::function<void()> onClose) {
    AdVideoOverlayParts parts;
    GameObject& root = world.CreateObject("AdVideo");
    Stretch(root);
    root.AddComponent<Canvas>().sortingOrder = kSortingOrder;
    Fill(root, {0.0f, 0.0f, 0.0f, 0.85f}, true);
    world.DontDestroyOnLoad(root);
    parts.root = root.Handle();

    GameObject& video = world.CreateObject("Video", &root.transform);
    Place(video, {0.5f, 0.5f}, {0.0f, 120.0f}, {680.0f, 400.0f});
    Fill(video, {0.10f, 0.16f, 0.32f, 1.0f});
    GameObject& sweep = world.CreateObject("Sweep", &video.transform);
    RectTransform& sweepRect = sweep.AddRect();
    sweepRect.anchorMin = {0.0f, 0.0f};
    sweepRect.anchorMax = {0.0f, 1.0f};
    sweepRect.sizeDelta = {90.0f, 0.0f};
    Fill(sweep, {0.35f, 0.55f, 0.95f, 0.45f});
    parts.sweep = sweep.Handle();
    Label(world, video, "Title", networkName, 40.0f, {0.5f, 0.5f}, {0.0f, 50.0f}, {640.0f, 70.0f});
    Label(world, video, "Subtitle", "Sample rewarded video", 28.0f, {0.5f, 0.5f}, {0.0f, -20.0f}, {640.0f, 50.0f});

    UiText& countdown =
        Label(world, root, "countdownTxt", "", 36.0f, {0.5f, 0.5f}, {0.0f, -150.0f}, {680.0f, 60.0f});
    parts.countdown = countdown.OwnerHandle();
    UiText& hint = Label(world, root, "hintTxt", "Closing the video now skips the reward", 24.0f, {0.5f, 0.5f},
                         {0.0f, -200.0f}, {680.0f, 40.0f});
    hint.color = {0.8f, 0.8f, 0.8f, 1.0f};
    parts.hint = hint.OwnerHandle();

    // The picture spans -80 to 320 around the centre (120 plus or minus 200); this bar, 14 high at
    // -90, ends at -83, which leaves a gap of 3.
    GameObject& progress = world.CreateObject("Progress", &root.transform);
    Place(progress, {0.5f, 0.5f}, {0.0f, -90.0f}, {680.0f, 14.0f});
    Fill(progress, {0.3f, 0.3f, 0.3f, 1.0f});
    GameObject& fill = world.CreateObject("Fill", &progress.transform);
    // Update changes only anchorMax.x. With a zero sizeDelta the width is that share of the bar:
    // 0.4 gives 272 of its 680 units.
    RectTransform& fillRect = fill.AddRect();
    fillRect.anchorMin = {0.0f, 0.0f};
    fillRect.anchorMax = {0.0f, 1.0f};
    fillRect.pivot = {0.0f, 0.5f};
    fillRect.sizeDelta = {0.0f, 0.0f};
    Fill(fill, {0.95f, 0.75f, 0.2f, 1.0f});
    parts.fill = fill.Handle();

    GameObject& close = world.CreateObject("closeBtn", &root.transform);
    Place(close, {1.0f, 1.0f}, {-100.0f, -70.0f}, {160.0f, 72.0f});
    UiImage& closeImage = Fill(close, {0.25f, 0.25f, 0.25f, 0.95f}, true);
    Button& button = close.AddComponent<Button>();
    button.targetGraphic = ComponentRef<Graphic>::From(&closeImage);
    button.onClick.AddListener([onClose = std::move(onClose)] {
        if (onClose) onClose();
    });
    Label(world, close, "Text", "Close", 30.0f, {0.5f, 0.5f}, {0.0f, 0.0f}, {150.0f, 64.0f});
    return parts;
}

void AdVideoOverlay::Update(World& world, const AdVideoOverlayParts& parts, double played, double total) {
    const bool earned = played >= total;
    // A total of zero or less counts as fully played, which also keeps the division away from
    // zero.
    const double share = total > 0 ? std::clamp(played / total, 0.0, 1.0) : 1.0;
    if (GameObject* o = world.Resolve(parts.countdown)) {
        if (UiText* text = o->GetComponent<UiText>()) {
            // Rounded up, so 2.2 seconds left reads 3, and 0 is never shown before the reward is
            // earned.
            const int left = static_cast<int>(std::ceil(std::max(0.0, total - played)));
            text->text = earned ? std::string("Reward earned - close the video") : fmt::format("Reward in {0} s", left);
        }
    }
    if (GameObject* o = world.Resolve(parts.hint)) o->SetActive(!earned);
    if (GameObject* o = world.Resolve(parts.fill))
        if (RectTransform* rt = o->Rect()) rt->anchorMax.x = static_cast<float>(share);
    if (GameObject* o = world.Resolve(parts.sweep)) {
        if (RectTransform* rt = o->Rect()) {
            // One sweep across the picture every two seconds while the video plays.
            const double phase = std::fmod(played * 0.5, 1.0);
            // Moving both anchors together keeps the strip 90 wide. At 3 seconds played the phase
            // is fmod(1.5, 1) = 0.5, the middle of the picture.
            rt->anchorMin.x = rt->anchorMax.x = static_cast<float>(phase);
        }
    }
}

}  // namespace tumbla
