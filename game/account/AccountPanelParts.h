#pragma once
// Helpers the account screens share: widgets by name below a panel, the
// panel manager's show and close, toasts by language key.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "game/ui/PanelParts.h"

namespace tumbla {

class UiText;
class UiImage;
class InputField;

namespace AccountPanels {

// Component T of the first object named `name` below `panel`, or nullptr.
template <class T>
T* Find(GameObject& panel, std::string_view name) {
    GameObject* o = FindInPanel(panel, name);
    return o ? o->GetComponent<T>() : nullptr;
}

// Shows `name` through the panel manager; the panel's root, or nullptr.
GameObject* Show(const std::string& name);
void Close(const std::string& name);
// The toast with the text of `key` (English `fallback` without a table).
void Toast(int32_t key, const std::string& fallback);
// Activates or deactivates the object named `name` below `panel`.
void SetActive(GameObject& panel, std::string_view name, bool active);

}  // namespace AccountPanels
}  // namespace tumbla
