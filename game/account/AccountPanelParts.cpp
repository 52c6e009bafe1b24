/*
 * Passes the account screens' requests on to the panel manager, the toast helper and the widgets
 * of a panel. Without a panel manager Show returns nullptr and Close does nothing; SetActive
 * ignores a name it cannot find.
 */
#include "game/account/AccountPanelParts.h"

#include "game/foundation/UtilUi.h"
#include "game/ui/PanelManager.h"
#include "game/ui/UiTextFor.h"

namespace tumbla::AccountPanels {

GameObject* Show(const std::string& name) {
    PanelManager* panels = PanelManager::Instance();
    return panels ? panels->Show(name).Get() : nullptr;
}

void Close(const std::string& name) {
    if (PanelManager* panels = PanelManager::Instance()) panels->Close(name);
}

void Toast(int32_t key, const std::string& fallback) { Util::ShowContent(UiTextFor(key, fallback)); }

void SetActive(GameObject& panel, std::string_view name, bool active) {
    if (GameObject* o = FindInPanel(panel, name)) o->SetActive(active);
}

}  // namespace tumbla::AccountPanels
