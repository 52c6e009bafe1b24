#pragma once
// Small looping UI motions started by the scene.
//
// Template fields:
//   CircleLoading:      "circleImg" (path; default this object)
//   DoAnchorMove:       "offset" [x, y], "duration" (0.5), "ease" ("OutQuad"),
//                       "loops" (-1), "loopType" ("Yoyo")
//   ImageFadeAnimation: "endValue" (0), "duration" (1), "loop" (1),
//                       "loopType" ("Restart"), "ease" ("Linear"), "delay" (0)
//   SequenceFrameAnim:  "atlas" ("SpriteAtlas/UIAtlas"), "Source" [sprite names],
//                       "mFrame" (12), "playAwake" (true), "needpause" (false),
//                       "paseTimes" (3)
// Ease names as in engine/tween/Ease.h, loop types "Restart" | "Yoyo" |
// "Incremental".

#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/assets/Sprite.h"
#include "engine/core/Component.h"
#include "engine/core/Handles.h"
#include "engine/tween/Tween.h"

namespace tumbla {

// While enabled, turns circleImg a full turn about z every second (adding to
// its local rotation), linear, forever.
class CircleLoading : public Component {
public:
    ObjectHandle circleImg;
    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Tween spin;
};

// At start moves its anchored position by `offset` over `duration`, looping.
class DoAnchorMove : public Component {
public:
    glm::vec2 offset{0.0f};
    float duration = 0.5f;
    Ease ease = Ease::OutQuad;
    int loops = -1;
    LoopType loopType = LoopType::Yoyo;
    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void Start() override;
};

// At start fades its image to endValue after `delay`, looping.
class ImageFadeAnimation : public Component {
public:
    float endValue = 0.0f;
    float duration = 1.0f;
    int loop = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::Linear;
    float delay = 0.0f;
    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void Start() override;
};

// Shows its sprites one after another on the Image of its object, mFrame per
// second, wrapping to the first; with needpause it waits paseTimes seconds
// before each new run.
class SequenceFrameAnim : public Component {
public:
    std::vector<SpritePtr> Source;
    int mFrame = 12;
    bool playAwake = true;
    bool needpause = false;
    float paseTimes = 3.0f;

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void Awake() override;
    void Update() override;
    void PlayOrStop(bool bol);
    // Stops and destroys the object.
    void GODestroy();

    bool IsPlaying() const { return playingAnim; }
    int Frame() const { return frame; }

private:
    void ShowFrame();
    bool playingAnim = true;
    int frame = 0;
    float timer = 0.0f;
    float pauseLeft = 0.0f;
};

void RegisterPresentationComponents();

}  // namespace tumbla
