#pragma once
// The network-error panel: a retry button and a close button. Either button
// closes the panel, then runs its own action (retryAction or closeAction);
// both actions are cleared before it runs, so an action that shows the
// panel again and sets new actions keeps them.

#include <functional>

#include "engine/core/Component.h"

namespace tumbla {

class UINetPanel : public Component {
public:
    using Action = std::function<void()>;

    Action retryAction;
    Action closeAction;

    void SetAction(Action retry, Action close) {
        retryAction = std::move(retry);
        closeAction = std::move(close);
    }
    void Awake() override;

    void OnRetry() { Press(true); }
    void OnClose() { Press(false); }

private:
    void Press(bool retry);
};

}  // namespace tumbla
