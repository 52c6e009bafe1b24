/*
 * Shows one of two content objects plus a reason line, and closes by name from either button.
 * Awake, Start and both setters end in Refresh, which redraws everything from type and info, so
 * the setters work in any order.
 */
#include "game/ui/UIResultPanel.h"

#include "engine/core/GameObject.h"
#include "game/core/UI.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PanelParts.h"
#include "game/ui/UiTextFor.h"

namespace tumbla {

namespace {
void CloseResult() {
    if (PanelManager* panels = PanelManager::Instance()) panels->Close(UI::UIRESULTPANEL);
}
}  // namespace

void UIResultPanel::Awake() {
    BindButton(Owner(), "closeBtn", CloseResult);
    BindButton(Owner(), "confirmBtn", CloseResult);
    Refresh();
}

UIResultPanel& UIResultPanel::SetType(ResultType value) {
    type = value;
    Refresh();
    return *this;
}

UIResultPanel& UIResultPanel::SetInfo(std::string value) {
    info = std::move(value);
    Refresh();
    return *this;
}

void UIResultPanel::Refresh() {
    GameObject& panel = Owner();
    if (GameObject* success = FindInPanel(panel, "Success")) success->SetActive(type == ResultType::Success);
    if (GameObject* fail = FindInPanel(panel, "Fail")) fail->SetActive(type == ResultType::Fail);
    // The prefix is written for both result types and no space is added: info "timeout" with the
    // fallback text gives "Operation Failed:timeout".
    SetPanelText(panel, "infoTxt", UiTextFor(7113, "Operation Failed:") + info);
}

}  // namespace tumbla
