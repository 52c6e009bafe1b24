#pragma once
// The rating prompt ("UIRatePanel"), which the night state opens once, after
// the first crazy night. rateBtn opens the store page and closes the
// prompt; nothanksBtn only closes it. When the panel goes away it runs
// onClose, if set.

#include <functional>

#include "engine/core/Component.h"

namespace tumbla {

class UIRatePanel : public Component {
public:
    std::function<void()> onClose;

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace tumbla
