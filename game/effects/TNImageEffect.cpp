/*
 * Steps a UI image through numbered sprites in a routine and then recycles the object. OnEnable
 * starts it, so taking the object from the pool is enough to play it; a further Play cancels the
 * running routine and begins again at frame 1.
 */
#include "game/effects/TNImageEffect.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/base/EngineLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/framework/ObjectPoolManager.h"
#include "engine/ui/Graphic.h"

namespace tumbla {

// Two digits are a minimum width: 100 gives "click_fx_100".
std::string TNImageEffect::FrameName(int n) { return fmt::format("click_fx_{:02d}", n); }

void TNImageEffect::Awake() {
    // Keeps an image already found through the "img" field and otherwise takes the one on this
    // object.
    if (!img.Get()) img = ComponentRef<UiImage>::From(GetComponent<UiImage>());
}

void TNImageEffect::OnEnable() { Play(); }

void TNImageEffect::Play() {
    if (!IsActiveAndEnabled()) return;
    StopRoutine(running);
    if (poolName.empty()) poolName = Owner().name;
    running = StartRoutine(Flash());
}

Routine TNImageEffect::Flash() {
    for (int n = 1; n <= imgNum; ++n) {
        // The image is looked up anew for each frame; if there is none, the wait still runs and
        // the object is recycled on time. Six frames take at least 0.06 s.
        if (UiImage* image = img.Get()) image->SetSprite(kAtlas, FrameName(n));
        co_await WaitSeconds{kFrameSeconds};
    }
    // Never recycle inside the activation that started us.
    if (imgNum <= 0) co_await NextFrame{};
    running = {};
    // Deactivates the object, which stops this routine: nothing may follow.
    ObjectPoolManager::RecycleObj(poolName, &Owner());
}

void TNImageEffect::ReadFields(const nlohmann::json& fields, const TemplateContext& context) {
    if (auto it = fields.find("img"); it != fields.end() && it->is_string()) {
        img = context.FindComponent<UiImage>(it->get<std::string>());
    }
    if (auto it = fields.find("imgNum"); it != fields.end() && it->is_number_integer()) imgNum = it->get<int>();
    if (auto it = fields.find("poolName"); it != fields.end() && it->is_string()) poolName = it->get<std::string>();
    // Only the template value is corrected here. A negative number set from code also shows no
    // frame, because Flash treats it like 0.
    if (imgNum < 0) {
        EngineLog::Write(LogSeverity::Warning, "[TNImageEffect] imgNum below 0 reads as 0");
        imgNum = 0;
    }
}

}  // namespace tumbla
