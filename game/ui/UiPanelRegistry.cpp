#include "game/ui/UiPanelRegistry.h"

#include "engine/core/Template.h"
#include "game/ui/PanelManager.h"
#include "game/ui/UINetPanel.h"
#include "game/ui/UIPlaceholderPanel.h"
#include "game/ui/UIResultPanel.h"
#include "game/ui/UiTextFor.h"

namespace tumbla {

void RegisterUiPanels() {
    ComponentRegistry::Register<PanelManager>("PanelManager");
    ComponentRegistry::Register<PanelText>("PanelText");
    ComponentRegistry::Register<UIPlaceholderPanel>("UIPlaceholderPanel");
    ComponentRegistry::Register<UINetPanel>("UINetPanel");
    ComponentRegistry::Register<UIResultPanel>("UIResultPanel");
}

}  // namespace tumbla
