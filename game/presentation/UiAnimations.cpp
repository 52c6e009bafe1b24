/*
 * Runs small UI animations set up from template fields. CircleLoading, DoAnchorMove and
 * ImageFadeAnimation hand their motion to the tween engine, while SequenceFrameAnim counts time
 * itself in Update. Each ReadFields keeps a member's current value when its key is absent, and it
 * has to run before Awake, OnEnable or Start uses those values.
 */
#include "game/presentation/UiAnimations.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/base/EngineLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSprites.h"
#include "engine/ui/UiTweens.h"
#include "game/presentation/TextEffects.h"

namespace tumbla {
namespace {

void ReadEase(const nlohmann::json& f, const char* key, Ease& out) {
    if (!f.contains(key)) return;
    const std::string name = f.value(key, std::string());
    if (!ParseEase(name.c_str(), out)) EngineLog::Write(LogSeverity::Warning, "presentation: unknown ease " + name);
}

// Names are case-sensitive: "yoyo" logs a warning and leaves the loop type as it was.
void ReadLoopType(const nlohmann::json& f, const char* key, LoopType& out) {
    if (!f.contains(key)) return;
    const std::string name = f.value(key, std::string());
    if (name == "Restart") out = LoopType::Restart;
    else if (name == "Yoyo") out = LoopType::Yoyo;
    else if (name == "Incremental") out = LoopType::Incremental;
    else EngineLog::Write(LogSeverity::Warning, "presentation: unknown loop type " + name);
}

}  // namespace

// ---- CircleLoading -----------------------------------------------------------

void CircleLoading::ReadFields(const nlohmann::json& f, const TemplateContext& context) {
    if (f.contains("circleImg")) circleImg = context.FindHandle(f.value("circleImg", ""));
}

void CircleLoading::OnEnable() {
    // Without a configured image the component spins its own object.
    GameObject* img = circleImg ? circleImg.Get() : &Owner();
    if (!img) return;
    // Ends the spin of an earlier enable, so two tweens never turn the same transform.
    spin.Kill();
    spin = Tweens::DOLocalRotate(img->transform, glm::vec3(0.0f, 0.0f, 360.0f), 1.0f, RotateMode::FastBeyond360);
    // Each one-second turn adds 360 degrees to where the last one ended, and linear easing keeps
    // the speed even across the joins.
    spin.SetRelative().SetEase(Ease::Linear).SetLoops(-1, LoopType::Incremental);
}

void CircleLoading::OnDisable() { spin.Kill(); }

// ---- DoAnchorMove ------------------------------------------------------------

void DoAnchorMove::ReadFields(const nlohmann::json& f, const TemplateContext&) {
    // A shorter array is ignored and further entries are unused. The first two must be numbers, or
    // the JSON library throws.
    if (auto it = f.find("offset"); it != f.end() && it->is_array() && it->size() >= 2) {
        offset = glm::vec2((*it)[0].get<float>(), (*it)[1].get<float>());
    }
    duration = f.value("duration", duration);
    loops = f.value("loops", loops);
    ReadEase(f, "ease", ease);
    ReadLoopType(f, "loopType", loopType);
}

void DoAnchorMove::Start() {
    const RectTransform* rt = Owner().Rect();
    if (!rt) return;
    // The target is relative to the position at Start: an offset of (0, 20) from (10, 5) ends at
    // (10, 25).
    Tweens::DOAnchorPos(Owner().transform, rt->anchoredPosition + offset, duration)
        .SetEase(ease)
        .SetLoops(loops, loopType);
}

// ---- ImageFadeAnimation ----------------------------------------------------

void ImageFadeAnimation::ReadFields(const nlohmann::json& f, const TemplateContext&) {
    endValue = f.value("endValue", endValue);
    duration = f.value("duration", duration);
    loop = f.value("loop", loop);
    delay = f.value("delay", delay);
    ReadEase(f, "ease", ease);
    ReadLoopType(f, "loopType", loopType);
}

void ImageFadeAnimation::Start() {
    Graphic* g = Owner().GetComponent<Graphic>();
    if (!g) return;
    Tweens::DOFade(*g, endValue, duration).SetLoops(loop, loopType).SetEase(ease).SetDelay(delay);
}

// ---- SequenceFrameAnim -----------------------------------------------------

void SequenceFrameAnim::ReadFields(const nlohmann::json& f, const TemplateContext&) {
    const std::string atlas = f.value("atlas", std::string("SpriteAtlas/UIAtlas"));
    if (auto it = f.find("Source"); it != f.end() && it->is_array()) {
        for (const auto& name : *it) {
            if (!name.is_string()) continue;
            // A name without a sprite is left out, which shortens the sequence: three names with
            // one missing give a two-frame loop.
            if (SpritePtr s = UiSprites::Get(atlas, name.get<std::string>())) Source.push_back(std::move(s));
        }
    }
    mFrame = f.value("mFrame", mFrame);
    playAwake = f.value("playAwake", playAwake);
    needpause = f.value("needpause", needpause);
    paseTimes = f.value("paseTimes", paseTimes);
}

void SequenceFrameAnim::Awake() {
    if (playAwake) playingAnim = true;
    // Shows the first frame even when the animation does not start by itself.
    ShowFrame();
}

void SequenceFrameAnim::Update() {
    // These checks also protect the division by mFrame and the modulo by the number of sprites
    // below.
    if (!playingAnim || Source.empty() || mFrame <= 0) return;
    float dt = Time::DeltaTime();
    if (pauseLeft > 0.0f) {
        pauseLeft -= dt;
        if (pauseLeft > 0.0f) return;
        // The time left over after the pause goes to the animation: with 0.02 s of pause left and
        // a 0.05 s frame, 0.03 s is carried on.
        dt = -pauseLeft;
        pauseLeft = 0.0f;
    }
    timer += dt;
    const float step = 1.0f / static_cast<float>(mFrame);
    // A slow frame can advance several steps: at mFrame 10 a step is 0.1 s, so 0.25 s moves two
    // frames and keeps 0.05 s. Only the last one is shown.
    while (timer >= step && pauseLeft <= 0.0f) {
        timer -= step;
        frame = (frame + 1) % static_cast<int>(Source.size());
        // The pause comes on wrapping round, so it holds the first frame. Clearing the timer
        // discards the surplus time, and the next frame gets its full length after the pause.
        if (frame == 0 && needpause) {
            pauseLeft = paseTimes;
            timer = 0.0f;
        }
    }
    ShowFrame();
}

// Stopping keeps the frame, timer and remaining pause, so playing again continues from the same
// point.
void SequenceFrameAnim::PlayOrStop(bool bol) { playingAnim = bol; }

void SequenceFrameAnim::GODestroy() {
    playingAnim = false;
    // Destroys the whole owning object, not just this component.
    Owner().GetWorld().Destroy(Owner());
}

void SequenceFrameAnim::ShowFrame() {
    if (Source.empty()) return;
    if (UiImage* img = Owner().GetComponent<UiImage>()) img->SetSprite(Source[static_cast<size_t>(frame) % Source.size()]);
}

// The strings are the lookup keys and are independent of the C++ type names, so renaming a class
// does not require changing its key.
void RegisterPresentationComponents() {
    ComponentRegistry::Register<CircleLoading>("CircleLoading");
    ComponentRegistry::Register<DoAnchorMove>("DoAnchorMove");
    ComponentRegistry::Register<ImageFadeAnimation>("ImageFadeAnimation");
    ComponentRegistry::Register<SequenceFrameAnim>("SequenceFrameAnim");
    ComponentRegistry::Register<TextRoll>("TextRoll");
    ComponentRegistry::Register<TextSpacing>("TextSpacing");
}

}  // namespace tumbla
