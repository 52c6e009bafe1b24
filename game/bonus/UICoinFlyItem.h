#pragma once
// One flying reward of the fly-in layer. Show places the item at `start`
// with only the tier label `index` visible, raises it to a random height
// (-200..99) over 1 s, turns it into a coin spinning about y (-360 degrees a
// second), waits 0.5 s, flies it to `end` over 1 s, then hides itself and
// runs onFinish. Positions are anchored positions in the fly-in layer.
//
// Parts by child name: coin (the spinning coin), labels (the tier labels,
// one child per tier in order).
//
// UICoinFlyItemFruit shows one of its two labels at random, rises the same
// way and hides itself there: a bottle does not fly to a counter.

#include <cstdint>
#include <functional>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

namespace tumbla {

class UICoinFlyItem : public Component {
public:
    static constexpr float kRiseSeconds = 1.0f;
    static constexpr float kPauseSeconds = 0.5f;
    static constexpr float kFlySeconds = 1.0f;
    static constexpr int32_t kLowestY = -200;
    static constexpr int32_t kHighestY = 99;

    ObjectHandle coinTrans, textImgGroup;
    // Where the target counter's parent sits in the layer: the random
    // height is taken from there.
    glm::vec2 frameOrigin{0.0f};

    void Awake() override;
    void OnDestroy() override;
    virtual void Show(int32_t index, glm::vec2 start, glm::vec2 end, std::function<void()> onFinish);
    // Hides the item, puts the labels back, stops the coin and runs onFinish.
    void Finish();

protected:
    void Place(glm::vec2 start);
    void ShowOnlyLabel(int32_t index);
    void StopSpin();

    Tween _rotateTween;
    Sequence flight;
    std::function<void()> finish;
};

class UICoinFlyItemFruit : public UICoinFlyItem {
public:
    void Show(int32_t index, glm::vec2 start, glm::vec2 end, std::function<void()> onFinish) override;
};

}  // namespace tumbla
