#pragma once
// Small helpers the panel behaviours share.

#include <functional>
#include <string_view>

namespace tumbla {

class GameObject;

// The first object named `name` below `panel` (depth first), or nullptr.
GameObject* FindInPanel(GameObject& panel, std::string_view name);
// Binds the Button named `name` below `panel` through Util::AddClick; logs
// and returns false when there is none.
bool BindButton(GameObject& panel, std::string_view name, std::function<void()> onClick);
// Sets the Text named `name` below `panel`; false when there is none.
bool SetPanelText(GameObject& panel, std::string_view name, const std::string& text);

}  // namespace tumbla
