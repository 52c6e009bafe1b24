/*
 * Binds callbacks to widgets, grays images, creates objects from templates and forwards toasts.
 * Button bindings share one static record of the last accepted click, so a click on one button
 * also holds back the others; sliders and long presses neither read nor write it. Bindings made
 * through a GameObject keep its handle and resolve it when the event fires, skipping the callback
 * if it no longer resolves. Created copies end up at their parent's origin.
 */
#include "game/foundation/UtilUi.h"

#include <stdexcept>
#include <vector>

#include "engine/base/EngineLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/ButtonBehaviours.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiSound.h"

namespace tumbla {
namespace {

struct UiUtilState {
    // No click has been accepted yet: the first one always passes.
    double lastClickTime = -1.0e9;
};

UiUtilState& State() {
    static UiUtilState state;
    return state;
}

void PlaySound(const std::optional<std::string>& sounds) {
    const std::string name = sounds ? *sounds : std::string(Util::kDefaultClickSound);
    if (!name.empty()) UiSound::Play(name);
}

void Warn(const std::string& line) { EngineLog::Write(LogSeverity::Warning, "Util: " + line); }

// Works on local values, so the copy sits on its parent and any offset, rotation or scale it came
// with is discarded. glm::quat takes w first, which makes 1, 0, 0, 0 the identity.
void PlaceAtOrigin(GameObject& o) {
    o.transform.SetLocalPosition(glm::vec3(0.0f));
    o.transform.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    o.transform.SetLocalScale(glm::vec3(1.0f));
}

World* CurrentWorld(const char* what) {
    World* w = World::Current();
    if (!w) Warn(std::string(what) + " needs a running world");
    return w;
}

}  // namespace

void Util::AddClick(Button& btn, std::function<void()> onClick, std::optional<std::string> sounds) {
    btn.onClick.RemoveAllListeners();
    btn.onClick.AddListener([onClick = std::move(onClick), sounds = std::move(sounds)] {
        // Real time: a paused game (time scale 0) must not lock every button after one click.
        const double now = Time::RealtimeSinceStartup();
        // With the last accepted click at 10.00 s, one at 10.15 is dropped without moving the
        // mark, so one at 10.25 passes.
        if (now - State().lastClickTime < kClickGuardSeconds) return;
        // Recorded before the callback runs, so a click raised from inside onClick within the
        // guard time is already held back.
        State().lastClickTime = now;
        PlaySound(sounds);
        if (onClick) onClick();
    });
}

void Util::AddClick(GameObject& go, std::function<void(GameObject&)> onClick, std::optional<std::string> sounds) {
    Button* btn = go.GetComponent<Button>();
    if (!btn) {
        Warn("AddClick: " + go.name + " has no Button");
        return;
    }
    const ObjectHandle handle = go.Handle();
    // Goes through the Button overload to get the guard and the sound; both still apply when the
    // handle no longer resolves.
    AddClick(
        *btn,
        [handle, onClick = std::move(onClick)] {
            GameObject* o = handle.Get();
            if (o && onClick) onClick(*o);
        },
        std::move(sounds));
}

void Util::AddSlider(GameObject& go, std::function<void(GameObject&, float)> func, std::optional<std::string> sounds) {
    Slider* slider = go.GetComponent<Slider>();
    if (!slider) {
        Warn("AddSlider: " + go.name + " has no Slider");
        return;
    }
    const ObjectHandle handle = go.Handle();
    slider->onValueChanged.RemoveAllListeners();
    slider->onValueChanged.AddListener([handle, func = std::move(func), sounds = std::move(sounds)](float value) {
        PlaySound(sounds);
        GameObject* o = handle.Get();
        if (o && func) func(*o, value);
    });
}

void Util::AddLongPress(GameObject& go, std::function<void(GameObject&, bool)> func, std::optional<std::string> sounds) {
    // The long-press component plays its own "sounds/beat" on every firing;
    // another name is played in its place.
    ButtonLongPress& press = go.GetOrAddComponent<ButtonLongPress>();
    const ObjectHandle handle = go.Handle();
    // Worked out before sounds is moved into the lambda. True implies that sounds holds a value,
    // which the lambda relies on when it dereferences it; an empty name also gives true and is
    // then skipped there.
    const bool ownSound = sounds && *sounds != ButtonLongPress::kSound;
    press.action = [handle, func = std::move(func), sounds = std::move(sounds), ownSound](bool pressed) {
        if (ownSound && !sounds->empty()) UiSound::Play(*sounds);
        GameObject* o = handle.Get();
        if (o && func) func(*o, pressed);
    };
}

double Util::LastClickTime() { return State().lastClickTime; }

void Util::ImageToGray(UiImage& img, bool isGray) {
    if (isGray) {
        if (img.Owner().tag != kNoGrayTag) {
            img.material = kGrayMaterial;
            // Parameters set for the previous material must not carry over to the gray one.
            img.materialParams.clear();
        }
        return;
    }
    for (const auto& c : img.Owner().Components()) {
        if (auto* owner = dynamic_cast<IGraphicMaterialOwner*>(c.get())) {
            owner->ApplyMaterial(img);
            // The first owner found decides. Returning here keeps the clearing below from wiping
            // what it has just applied.
            return;
        }
    }
    img.material.clear();
    img.materialParams.clear();
}

void Util::ObjUnEnable(GameObject& go, bool isGray, GrayCast cast) {
    std::vector<UiImage*> images;
    go.GetComponentsInChildren<UiImage>(images, IncludeInactive::Yes);
    for (UiImage* img : images) {
        ImageToGray(*img, isGray);
        // Independent of the material change, so a NoGray image keeps its look but still stops
        // taking touches.
        if (cast == GrayCast::ToggleTouches) img->raycastTarget = !isGray;
    }
}

GameObject* Util::NewUIGameObj(const std::shared_ptr<const ObjectTemplate>& tmpl, Transform* parent) {
    if (!tmpl) return nullptr;
    World* w = CurrentWorld("NewUIGameObj");
    GameObject* o = w ? w->Instantiate(tmpl, parent) : nullptr;
    if (o) PlaceAtOrigin(*o);
    return o;
}

GameObject* Util::NewUIGameObj(const GameObject* original, Transform* parent) {
    if (!original) return nullptr;
    // Copies into the original's own world, so unlike the template overload this needs no current
    // world.
    GameObject* o = original->GetWorld().Instantiate(*original, parent);
    if (o) PlaceAtOrigin(*o);
    return o;
}

GameObject& Util::New3DGameObj(const std::string& path, Transform* parent) {
    const std::shared_ptr<const ObjectTemplate> tmpl = Resources::LoadTemplate(path);
    if (!tmpl) throw std::invalid_argument("New3DGameObj: no template at " + path);
    GameObject* o = NewUIGameObj(tmpl, parent);
    // Reached when no world is current or the copy fails. The reference return leaves no way to
    // report null, hence the exception.
    if (!o) throw std::invalid_argument("New3DGameObj: could not instantiate " + path);
    const size_t slash = path.find_last_of('/');
    // "models/props/Crate" gives "Crate"; a path without a slash is used whole.
    o->name = slash == std::string::npos ? path : path.substr(slash + 1);
    return *o;
}

void Util::InitMat() {
    // The gray material is the renderer's built-in "Gray" effect: nothing to
    // load. The managers register themselves as they come up (toast door,
    // routine host, UI sound door).
}

void Util::ShowContent(const std::string& text, int style) {
    if (Util::ToastDoor* door = Util::ToastDoor::Installed()) {
        door->ShowToast(text, style);
        return;
    }
    Warn("ShowContent before the panel manager is up: " + text);
}


void Util::ResetUiForTests() {
    // Puts the mark back far in the past, so the first click of the next test passes.
    State() = UiUtilState{};
    ToastDoor::Reset();
}

}  // namespace tumbla
