#pragma once
// A one-shot effect instance (registered as "TNEffect", on the root of every
// "effect/..." template). Play() replays its particles, waits `timeLength`
// game seconds and then returns the object to the object pool `poolName`.
// Playing again restarts the wait, so an instance is recycled once per play,
// after its last play.
//
// Fields: "timeLength" (seconds, default 1), "poolName" (default: the
// object's name when played).

#include <string>

#include "engine/core/Component.h"

namespace tumbla {

class TNEffect : public Component {
public:
    TNEffect() = default;
    // Copies the settings, not the countdown.
    TNEffect(const TNEffect& other) : Component(other), timeLength(other.timeLength), poolName(other.poolName) {}

    float timeLength = 1.0f;
    std::string poolName;

    // Starts (or restarts) the countdown to recycling. Refused (logged) while
    // the object is inactive: an inactive effect is not shown, so it is never
    // due for recycling either.
    void Play();
    // Stops the countdown; the object stays where it is.
    void DeInit();
    bool IsPlaying() const;

    void OnDisable() override;
    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;

private:
    Routine RecycleAfter(double seconds);
    RoutineHandle waiting;
    bool playing = false;
};

}  // namespace tumbla
