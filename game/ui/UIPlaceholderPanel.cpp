/*
 * Puts the panel's own object name into the label and closes the panel under that same name. The
 * click handler holds a copy of the name, so it needs nothing from the component.
 */
#include "game/ui/UIPlaceholderPanel.h"

#include "engine/core/GameObject.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PanelParts.h"
#include "game/ui/UiTextFor.h"

namespace tumbla {

void UIPlaceholderPanel::Start() {
    const std::string name = Owner().name;
    std::string text = UiTextFor(7120, "{0} comes in a later version.");
    if (size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, name);
    SetPanelText(Owner(), "infoTxt", text);
    BindButton(Owner(), "closeBtn", [name] {
        if (PanelManager* panels = PanelManager::Instance()) panels->Close(name);
    });
}

}  // namespace tumbla
