/*
 * Gives the network-error panel's two buttons one shared path, Press, which takes out the chosen
 * callback, closes the panel and then runs it.
 */
#include "game/ui/UINetPanel.h"

#include "engine/core/GameObject.h"
#include "game/core/UI.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PanelParts.h"

namespace tumbla {

void UINetPanel::Awake() {
    auto self = ComponentRef<UINetPanel>::From(this);
    BindButton(Owner(), "closeBtn", [self] {
        if (UINetPanel* p = self.Get()) p->OnClose();
    });
    BindButton(Owner(), "retryBtn", [self] {
        if (UINetPanel* p = self.Get()) p->OnRetry();
    });
}

void UINetPanel::Press(bool retry) {
    Action action = retry ? std::move(retryAction) : std::move(closeAction);
    // A moved-from std::function has no specified content, so both are reset explicitly.
    retryAction = {};
    closeAction = {};
    if (PanelManager* panels = PanelManager::Instance()) panels->Close(UI::UINETPANEL);
    // Runs from the local, so it needs nothing from this component after Close. An empty action
    // only closes the panel.
    if (action) action();
}

}  // namespace tumbla
