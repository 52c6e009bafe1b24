/*
 * Builds the "while you were away" message from the offline time and energy in UserData, once when
 * the panel wakes, and lets either button close it.
 */
#include "game/ui/UIOfflinePanel.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "game/core/UI.h"
#include "game/foundation/StringExtension.h"
#include "game/state/UserData.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PanelParts.h"
#include "game/ui/UiTextFor.h"

namespace tumbla {

std::string UIOfflinePanel::DurationText(int32_t seconds) {
    const int64_t s = std::max<int64_t>(seconds, 0);
    const int64_t hours = s / 3600;  // the total hours: days x 24 + hours
    // 3725 s gives 1 hour, 125 / 60 = 2 minutes and 5 seconds: "01:02:05". The width of 2 is a
    // minimum, so 100 hours print in full.
    return fmt::format("{:02}:{:02}:{:02}", hours, (s % 3600) / 60, s % 60);
}

std::string UIOfflinePanel::HintText(int32_t seconds, int32_t tokens) {
    // The colour and size tags travel inside the arguments, so a translation of key 2003 needs
    // only {0} and {1}.
    const std::string duration = "<color=#458FFF>" + DurationText(seconds) + "</color>";
    const std::string energy = StringExtension::Format("<size=60><color=#FFAE00>{0}</color></size>", tokens);
    return StringExtension::Format(
        UiTextFor(2003, "While you were away for {0}\nthe machine saved {1} energy for you!"), duration, energy);
}

void UIOfflinePanel::Awake() {
    SetPanelText(Owner(), "textHint", HintText(UserData::OfflineTime, UserData::OfflineToken));
    // Captures nothing, so both buttons can share it and it does not depend on this component's
    // lifetime.
    auto close = [] {
        if (PanelManager* panels = PanelManager::Instance()) panels->Close(UI::UIOFFLINEPANEL);
    };
    BindButton(Owner(), "btnClose", close);
    BindButton(Owner(), "btnConfirm", close);
}

}  // namespace tumbla
