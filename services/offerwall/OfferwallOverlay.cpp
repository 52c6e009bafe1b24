/*
 * Builds the wall from engine UI objects and later updates it through handles, keeping no state of
 * its own. Build creates the canvas, the heading, one row per task and the close button, and
 * returns handles to the parts that change. The caller passes those to Refresh with the completed
 * task ids and the earned sum. Presses leave through the two callbacks; what a press means is
 * decided by the caller.
 */
#include "services/offerwall/OfferwallOverlay.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace tumbla {
namespace {

// Five rows with their gaps take 5 * 150 + 4 * 20 = 830 of the list's height of 900; a sixth would
// need 1000.
constexpr float kRowHeight = 150.0f;
constexpr float kRowGap = 20.0f;

// Both anchors sit on one point and the pivot is the centre, so the position is the offset of the
// object's centre from that anchor.
RectTransform& Place(GameObject& object, glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    RectTransform& rt = object.AddRect();
    rt.anchorMin = rt.anchorMax = anchor;
    rt.pivot = {0.5f, 0.5f};
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    return rt;
}

// Touches are off unless asked for, so a decorative panel does not catch a press meant for
// something else.
UiImage& Fill(GameObject& object, glm::vec4 color, bool takesTouches = false) {
    UiImage& image = object.AddComponent<UiImage>();
    image.color = color;
    image.raycastTarget = takesTouches;
    return image;
}

// Positions count from the parent's centre. Rich text is off so that markup in a task title shows
// as plain characters, and touches are off so that a button's text does not take the press from
// the button's image.
UiText& Label(World& world, GameObject& parent, const char* name, const std::string& text, float size,
              glm::vec2 position, glm::vec2 box, HorizontalAlign align = HorizontalAlign::Center) {
    GameObject& object = world.CreateObject(name, &parent.transform);
    Place(object, {0.5f, 0.5f}, position, box);
    UiText& label = object.AddComponent<UiText>();
    label.text = text;
    label.fontSize = size;
    label.align = align;
    label.verticalAlign = VerticalAlign::Middle;
    label.richText = false;
    label.raycastTarget = false;
    label.color = {1.0f, 1.0f, 1.0f, 1.0f};
    return label;
}

// The one image serves as the button's face, its touch area and the graphic it tints. The text
// becomes a child object, which Build looks up again to get its handle.
Button& MakeButton(World& world, GameObject& parent, const char* name, glm::vec2 anchor, glm::vec2 position,
                   glm::vec2 size, glm::vec4 color, const std::string& text, std::function<void()> onClick) {
    GameObject& object = world.CreateObject(name, &parent.transform);
    Place(object, anchor, position, size);
    UiImage& image = Fill(object, color, true);
    Button& button = object.AddComponent<Button>();
    button.targetGraphic = ComponentRef<Graphic>::From(&image);
    // An empty callback is allowed; the press then does nothing.
    button.onClick.AddListener([onClick = std::move(onClick)] {
        if (onClick) onClick();
    });
    // The text box is a little smaller than the button: 160 by 80 leaves 150 by 72.
    Label(world, object, "Text", text, 30.0f, {0.0f, 0.0f}, {size.x - 10.0f, size.y - 8.0f});
    return button;
}

}  // namespace

OfferwallOverlayParts OfferwallOverlay::Build(World& world, const std::string& title,
                                              const std::string& currency,
                                              const std::vector<OfferwallTask>& tasks,
                                              std::function<void(size_t)> onTask,
                                              std::function<void()> onClose) {
    OfferwallOverlayParts parts;
    GameObject& root = world.CreateObject(kObjectName);
    RectTransform& rootRect = root.AddRect();
    // Anchors in opposite corners with no extra size make the root cover the full canvas.
    rootRect.anchorMin = {0.0f, 0.0f};
    rootRect.anchorMax = {1.0f, 1.0f};
    rootRect.sizeDelta = {0.0f, 0.0f};
    root.AddComponent<Canvas>().sortingOrder = kSortingOrder;
    Fill(root, {0.07f, 0.09f, 0.14f, 0.97f}, true);
    world.DontDestroyOnLoad(root);
    parts.root = root.Handle();

    GameObject& header = world.CreateObject("Header", &root.transform);
    // Anchored to the top edge: a centre 110 below it and a height of 220 put the panel's upper
    // side exactly on the edge.
    Place(header, {0.5f, 1.0f}, {0.0f, -110.0f}, {750.0f, 220.0f});
    Fill(header, {0.16f, 0.36f, 0.30f, 1.0f});
    // The texts hang on the root and not on the header, which gives them paths such as
    // Offerwall/titleTxt.
    Label(world, root, "titleTxt", title, 44.0f, {0.0f, 590.0f}, {560.0f, 70.0f});
    Label(world, root, "subtitleTxt", fmt::format("Complete a task to earn {0}", currency), 26.0f,
          {0.0f, 530.0f}, {660.0f, 44.0f});
    // Left empty here; Refresh fills it once something has been earned.
    UiText& earned = Label(world, root, "earnedTxt", "", 26.0f, {0.0f, 470.0f}, {660.0f, 40.0f});
    earned.color = {0.98f, 0.85f, 0.35f, 1.0f};
    parts.earned = earned.OwnerHandle();

    GameObject& list = world.CreateObject("Tasks", &root.transform);
    Place(list, {0.5f, 0.5f}, {0.0f, -40.0f}, {690.0f, 900.0f});
    // 450 is half the list's height, so the first row's centre is at 450 - 75 = 375 and the next
    // at 375 - 170 = 205. A change of the list's height must be made here too.
    float y = 450.0f - kRowHeight / 2.0f;
    for (size_t i = 0; i < tasks.size(); ++i) {
        const OfferwallTask& task = tasks[i];
        // Rows are named by position, not by task id, so scripts can address them without knowing
        // the tasks.
        const std::string rowName = fmt::format("task{0}", i);
        GameObject& row = world.CreateObject(rowName, &list.transform);
        Place(row, {0.5f, 0.5f}, {0.0f, y}, {690.0f, kRowHeight});
        Fill(row, {0.18f, 0.20f, 0.27f, 1.0f});
        Label(world, row, "titleTxt", task.title, 28.0f, {-90.0f, 22.0f}, {470.0f, 90.0f},
              HorizontalAlign::Left);
        UiText& reward = Label(world, row, "rewardTxt", fmt::format("+{0} {1}", task.reward, currency), 28.0f,
                               {-90.0f, -42.0f}, {470.0f, 40.0f}, HorizontalAlign::Left);
        reward.color = {0.98f, 0.85f, 0.35f, 1.0f};
        // Anchored to the row's right edge: a centre 95 inside it and a width of 160 leave a
        // margin of 15. Each row's callback holds its own copy of onTask and its index.
        Button& button = MakeButton(world, row, "doBtn", {1.0f, 0.5f}, {-95.0f, 0.0f}, {160.0f, 80.0f},
                                    {0.20f, 0.62f, 0.36f, 1.0f}, "Start", [onTask, i] {
                                        if (onTask) onTask(i);
                                    });
        GameObject& buttonObject = button.Owner();
        UiText* text = buttonObject.GetComponentInChildren<UiText>();
        // The row keeps the task id because Refresh matches by id; the label handle stays empty if
        // no text is found.
        parts.rows.push_back({task.id, buttonObject.Handle(), text ? text->OwnerHandle() : ObjectHandle{}});
        y -= kRowHeight + kRowGap;
    }

    MakeButton(world, root, "closeBtn", {1.0f, 1.0f}, {-100.0f, -60.0f}, {160.0f, 72.0f},
               {0.25f, 0.25f, 0.25f, 0.95f}, "Close", std::move(onClose));
    return parts;
}

// Handles are resolved on each call and a part that is gone is skipped, so calling this after the
// wall has been destroyed does no harm.
void OfferwallOverlay::Refresh(World& world, const OfferwallOverlayParts& parts,
                               const std::vector<std::string>& completed, int64_t earned,
                               const std::string& currency) {
    if (GameObject* o = world.Resolve(parts.earned))
        if (UiText* text = o->GetComponent<UiText>())
            text->text = earned > 0 ? fmt::format("Earned here: {0} {1}", earned, currency) : std::string();
    for (const OfferwallOverlayRow& row : parts.rows) {
        // Completed ids that belong to no row are ignored, such as those stored for a task no
        // longer offered.
        const bool done = std::find(completed.begin(), completed.end(), row.taskId) != completed.end();
        if (GameObject* o = world.Resolve(row.button)) {
            // Disabling and greying go together, and both are set each time, so a row can also
            // return to "Start". The green repeats the colour given in Build and must change with
            // it.
            if (Button* button = o->GetComponent<Button>()) button->SetInteractable(!done);
            if (UiImage* image = o->GetComponent<UiImage>())
                image->color =
                    done ? glm::vec4{0.35f, 0.35f, 0.38f, 1.0f} : glm::vec4{0.20f, 0.62f, 0.36f, 1.0f};
        }
        if (GameObject* o = world.Resolve(row.label))
            if (UiText* text = o->GetComponent<UiText>()) text->text = done ? "Done" : "Start";
    }
}

}  // namespace tumbla
