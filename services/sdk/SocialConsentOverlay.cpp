/*
 * Builds a modal yes-or-no question from game objects and sends both buttons to one answer
 * function. Show first cancels a question that is still open, then creates the canvas, backdrop,
 * box and buttons, and stores the root handle with the callback in a single static slot. A click
 * empties that slot, destroys the root and runs the callback. The slot has no lock, so questions
 * and answers belong on one thread.
 */
#include "services/sdk/SocialConsentOverlay.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace tumbla {
namespace {

// Anchors and pivot sit in the middle, so `position` is the offset between the centres of parent
// and object. A button at x = 140 and 220 wide spans 30 to 250, inside the box's half width of
// 300.
RectTransform& Place(GameObject& object, glm::vec2 position, glm::vec2 size) {
    RectTransform& rt = object.AddRect();
    rt.anchorMin = rt.anchorMax = {0.5f, 0.5f};
    rt.pivot = {0.5f, 0.5f};
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    return rt;
}

UiImage& Fill(GameObject& object, glm::vec4 color, bool takesTouches) {
    UiImage& image = object.AddComponent<UiImage>();
    image.color = color;
    image.raycastTarget = takesTouches;
    return image;
}

UiText& Label(World& world, GameObject& parent, const char* name, const std::string& text, float size,
              glm::vec2 position, glm::vec2 box) {
    GameObject& object = world.CreateObject(name, &parent.transform);
    Place(object, position, box);
    UiText& label = object.AddComponent<UiText>();
    label.text = text;
    label.fontSize = size;
    label.align = HorizontalAlign::Center;
    label.verticalAlign = VerticalAlign::Middle;
    // The text can hold a profile name, which is shown as typed and not read as markup.
    label.richText = false;
    // Lets a click on the caption reach the button image behind it.
    label.raycastTarget = false;
    label.color = {1.0f, 1.0f, 1.0f, 1.0f};
    return label;
}

// The one open question: its box and its answer.
struct OpenQuestion {
    // A handle, not a pointer: if the box has already gone, Answer finds nothing to destroy and
    // still runs the callback.
    ObjectHandle root;
    std::function<void(bool)> answer;
};
OpenQuestion& Current() {
    static OpenQuestion q;
    return q;
}

// Destroys the box, then answers (the answer may ask again).
void Answer(World& world, bool allowed) {
    OpenQuestion q = std::move(Current());
    // The slot is emptied before the callback runs; clearing it afterwards would wipe a new
    // question the callback had opened.
    Current() = {};
    if (GameObject* o = world.Resolve(q.root)) world.Destroy(*o);
    if (q.answer) q.answer(allowed);
}

void AddButton(World& world, GameObject& box, const char* name, const char* text, glm::vec2 position, glm::vec4 color,
               bool allowed) {
    GameObject& object = world.CreateObject(name, &box.transform);
    Place(object, position, {220.0f, 80.0f});
    UiImage& image = Fill(object, color, true);
    Button& button = object.AddComponent<Button>();
    button.targetGraphic = ComponentRef<Graphic>::From(&image);
    // The listener keeps this pointer, so the world must outlive the button.
    World* w = &world;
    button.onClick.AddListener([w, allowed] { Answer(*w, allowed); });
    Label(world, object, "Text", text, 30.0f, {0.0f, 0.0f}, {210.0f, 72.0f});
}

}  // namespace

ObjectHandle SocialConsentOverlay::Show(World& world, const std::string& profileName,
                                        std::function<void(bool allowed)> answer) {
    if (Current().answer) Answer(world, false);
    GameObject& root = world.CreateObject(kRootName);
    RectTransform& rt = root.AddRect();
    // Anchors in opposite corners with no extra size stretch the root over its whole parent area.
    rt.anchorMin = {0.0f, 0.0f};
    rt.anchorMax = {1.0f, 1.0f};
    rt.sizeDelta = {0.0f, 0.0f};
    root.AddComponent<Canvas>().sortingOrder = kSortingOrder;
    Fill(root, {0.0f, 0.0f, 0.0f, 0.6f}, true);
    world.DontDestroyOnLoad(root);

    GameObject& box = world.CreateObject("Box", &root.transform);
    Place(box, {0.0f, 0.0f}, {600.0f, 420.0f});
    Fill(box, {0.23f, 0.35f, 0.60f, 1.0f}, true);
    Label(world, box, "titleTxt", "Log in with Facebook", 36.0f, {0.0f, 150.0f}, {560.0f, 60.0f});
    const std::string who = profileName.empty() ? std::string("your profile") : profileName;
    Label(world, box, "infoTxt", "Continue as " + who + "?\nTumbla will read your name, profile picture and e-mail.",
          26.0f, {0.0f, 30.0f}, {560.0f, 150.0f});
    AddButton(world, box, "denyBtn", "Cancel", {-140.0f, -130.0f}, {0.45f, 0.45f, 0.45f, 1.0f}, false);
    AddButton(world, box, "allowBtn", "Continue", {140.0f, -130.0f}, {0.20f, 0.62f, 0.30f, 1.0f}, true);

    Current() = {root.Handle(), std::move(answer)};
    return root.Handle();
}

}  // namespace tumbla
