/*
 * Looks objects up by name below a panel; the button and text helpers build on that search and
 * treat a missing object and one without the wanted component alike.
 */
#include "game/ui/PanelParts.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/foundation/Log.h"
#include "game/foundation/UtilUi.h"

namespace tumbla {

GameObject* FindInPanel(GameObject& panel, std::string_view name) {
    // A child is tested first, then its whole subtree, then the next sibling, so among duplicate
    // names the first in that order wins. `panel` itself is not compared.
    for (Transform* child : panel.transform.Children()) {
        if (child->Owner().name == name) return &child->Owner();
        if (GameObject* deeper = FindInPanel(child->Owner(), name)) return deeper;
    }
    return nullptr;
}

bool BindButton(GameObject& panel, std::string_view name, std::function<void()> onClick) {
    GameObject* go = FindInPanel(panel, name);
    Button* button = go ? go->GetComponent<Button>() : nullptr;
    if (!button) {
        Log::E("PanelParts", "{0} has no button {1}", panel.name, std::string(name));
        return false;
    }
    Util::AddClick(*button, std::move(onClick));
    return true;
}

bool SetPanelText(GameObject& panel, std::string_view name, const std::string& text) {
    GameObject* go = FindInPanel(panel, name);
    UiText* label = go ? go->GetComponent<UiText>() : nullptr;
    if (!label) return false;
    label->text = text;
    return true;
}

}  // namespace tumbla
