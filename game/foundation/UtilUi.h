#pragma once
// Util members for widgets and objects: button, slider and long-press
// binding with the shared tap guard and click sound, gray-out, object
// creation from templates and the toast. Background routines
// (Util::StartCor) run on the GameManager: see game/core/UtilCore.h.
//
// The managers these forward to (sound, panel manager) sit above this
// library; they plug in through the UiSound and Util::ToastDoor doors when
// they come up.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/Door.h"

namespace tumbla {

class Button;
class Component;
class GameObject;
struct ObjectTemplate;
class Transform;
class UiImage;

namespace Util {

// A click within this many seconds of the last accepted click of any bound
// button is ignored.
inline constexpr float kClickGuardSeconds = 0.2f;
// The effect played when a binding names no sound.
inline constexpr const char* kDefaultClickSound = "sounds/beat";
// Material name set on grayed images.
inline constexpr const char* kGrayMaterial = "Gray";
inline constexpr const char* kNoGrayTag = "NoGray";

// ---- binding -------------------------------------------------------------
// Removes every listener of the button, then adds one that ignores a click
// less than kClickGuardSeconds (real time) after the last accepted click of
// any button; otherwise records the time, plays `sounds` (nullopt: the
// default click sound; "": none) and calls onClick.
void AddClick(Button& btn, std::function<void()> onClick, std::optional<std::string> sounds = std::nullopt);
// The same for the Button of `go` (logged and ignored when it has none);
// onClick receives `go`.
void AddClick(GameObject& go, std::function<void(GameObject&)> onClick,
              std::optional<std::string> sounds = std::nullopt);
// Removes every listener of the Slider of `go`; then on each value change
// plays `sounds` and calls func(go, value). No tap guard.
void AddSlider(GameObject& go, std::function<void(GameObject&, float)> func,
               std::optional<std::string> sounds = std::nullopt);
// Hands func to the ButtonLongPress of `go` (adding one when missing);
// `pressed` is true for a long press, false for a plain click.
void AddLongPress(GameObject& go, std::function<void(GameObject&, bool pressed)> func,
                  std::optional<std::string> sounds = std::nullopt);
// Real seconds of the last accepted click (negative before the first).
double LastClickTime();

// ---- gray-out ------------------------------------------------------------
// Graying sets the "Gray" material unless the image's object is tagged
// "NoGray"; un-graying gives the material back to the image's
// IGraphicMaterialOwner (a flow-light sweep) when it has one, else none.
void ImageToGray(UiImage& img, bool isGray);
// ImageToGray on the image of `go` and every image below it (inactive ones
// included); with `cast` the images also stop (gray) or resume receiving
// touches.
enum class GrayCast { KeepTouches, ToggleTouches };
void ObjUnEnable(GameObject& go, bool isGray, GrayCast cast = GrayCast::KeepTouches);

// ---- objects ---------------------------------------------------------------
// A copy of `tmpl` under `parent` at local position 0, no rotation, scale 1;
// nullptr for an absent template.
GameObject* NewUIGameObj(const std::shared_ptr<const ObjectTemplate>& tmpl, Transform* parent);
GameObject* NewUIGameObj(const GameObject* original, Transform* parent);
// Loads the template at `path` and places a copy as NewUIGameObj does, named
// like the template. Throws std::invalid_argument naming the path when the
// template is missing.
GameObject& New3DGameObj(const std::string& path, Transform* parent);

// ---- services --------------------------------------------------------------
// Start-up calls it before any panel opens: looks up the shared managers in
// the current world.
void InitMat();
// Toasts; the panel manager installs this door when it comes up.
class ToastDoor : public Door<ToastDoor> {
public:
    // ShowContent calls it with the text and its style number.
    virtual void ShowToast(const std::string& /*text*/, int /*style*/) {}
};
// Shows a toast through the installed ToastDoor (logged when none is installed).
void ShowContent(const std::string& text, int style = 1);
// Forgets the guard time and the toast door (tests).
void ResetUiForTests();

}  // namespace Util

}  // namespace tumbla
