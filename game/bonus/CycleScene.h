#pragma once
// The small scene parts of the day/night cycle.
//
// BoxLightHintText — the blinking hint over the board during the collection
//   stage: a UI text (kept over its board spot by a WorldAnchor), hidden at
//   creation; Show() activates it and restarts its colour loop (white to
//   transparent over 1 s, yoyo, forever); Hide() pauses the loop and hides it.
// AniControl — the day and night looks of the board (one instance). Fields:
//   "meshes" [paths of MeshRenderers], "textures" [looks: entry i by day,
//   entry 2 + i at night, each {"color": "#RRGGBB"} and/or {"texture": path}],
//   "cars" [day car, night car] (MeshRenderers), "switcher" (a StateAnimator
//   with states "ToDay" and "ToNight"; the look changes half-way through).
// NightPanel — the night banner's label, which picks its sprite from
//   "SpriteAtlas/RouletteAtlas" by the player's country ("JP" first); the tap
//   banner's label is the main screen's TapPanel (game/ui/UIMainWidgets.h).

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Handles.h"
#include "engine/tween/Tween.h"

namespace tumbla {

class BoxLightHintText : public Component {
public:
    static void Show();
    static void Hide();
    static bool IsShown();
    static void ResetForTests();

    void Awake() override;
    void OnDestroy() override;

private:
    void DoShow();
    void DoHide();
    Tween blink;
    bool made = false;
};

class AniControl : public Component {
public:
    static constexpr const char* kToDay = "ToDay";
    static constexpr const char* kToNight = "ToNight";

    struct Look {
        glm::vec4 color{1.0f};
        std::string texture;
    };
    std::vector<ObjectHandle> meshes;
    std::vector<Look> textures;
    std::vector<ObjectHandle> cars;
    ObjectHandle switcher;

    // The live instance, or nullptr.
    static AniControl* Instance();
    // Plays the switch animation (the look follows half-way through); the
    // look at once when there is no animator.
    static void PlaySwitch(const std::string& state);
    // The collect car's day/night blinking while the moon lights show.
    static void DoCarSwitch(bool isVisible);
    // "ToDay" / "ToNight": the switch last asked for.
    static std::string LastSwitch();

    void ChangeMeshTexture(bool isToNight);
    void SwitchToNight() { ChangeMeshTexture(true); }
    void SwitchToDay() { ChangeMeshTexture(false); }
    void DoCarSwitchAni(bool isVisible);
    bool IsNightLook() const { return nightLook; }
    bool IsCarBlinking() const { return carBlinking; }

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void Awake() override;
    void OnDestroy() override;

private:
    void SetCarAlpha(size_t car, float alpha);
    Sequence carSeq;
    Tween switchDelay;
    bool nightLook = false;
    bool carBlinking = false;
};

// Sprite pairs: the first for players in Japan.
class NightPanel : public Component {
public:
    void Start() override;
};

void RegisterCycleComponents();

}  // namespace tumbla
