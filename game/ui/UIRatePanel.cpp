/*
 * Both buttons end in the same close by panel name. onClose hangs on the panel's destruction, not
 * on a button, so it also runs when something else removes the panel.
 */
#include "game/ui/UIRatePanel.h"

#include "engine/core/GameObject.h"
#include "game/core/UI.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PanelParts.h"
#include "game/ui/RateUtil.h"

namespace tumbla {
namespace {
void CloseRate() {
    if (PanelManager* panels = PanelManager::Instance()) panels->Close(UI::UI_RATE_PANEL);
}
}  // namespace

void UIRatePanel::Awake() {
    BindButton(Owner(), "rateBtn", [] {
        RateUtil::RateGame();
        CloseRate();
    });
    BindButton(Owner(), "nothanksBtn", CloseRate);
}

void UIRatePanel::OnDestroy() {
    // The local owns the callback while it runs.
    if (auto close = std::move(onClose)) close();
}

}  // namespace tumbla
