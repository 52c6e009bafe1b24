#pragma once
// What a tool panel ("UIWallPanel", "UIShakePanel", "UINoBafflePanel")
// offers the main screen's tool buttons: the button shows the panel by name
// and hands it the action that starts the tool. The panel runs the action
// when the player has earned the tool (a video watched or a free use spent)
// and gives the button its click flag back when it closes.

#include <functional>

#include "engine/core/Component.h"

namespace tumbla {

class UIToolsAbsPanel : public Component {
public:
    using Action = std::function<void()>;
    // Called right after the panel was shown.
    virtual void Show(Action onCompletion) = 0;
};

}  // namespace tumbla
