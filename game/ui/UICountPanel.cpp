/*
 * Counts down to the next refill time and then closes the panel. Awake reads the network time once
 * and stores the seconds left; Start hands them to the coroutine, which counts in one-second waits
 * without reading the clock again.
 */
#include "game/ui/UICountPanel.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "game/localserver/NetTimeUtil.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PanelParts.h"
#include "game/ui/UIPhysicalPanel.h"

namespace tumbla {

namespace {

void CloseByName(const std::string& name) {
    if (PanelManager* panels = PanelManager::Instance()) panels->Close(name);
}

}  // namespace

int32_t UICountPanel::SecondsToNextRefill(const DateTime& now) {
    const DateTime today = now.Date();
    DateTime target = today.AddDays(1).AddHours(10);
    for (int hour : {10, 12, 21}) {
        const DateTime at = today.AddHours(hour);
        // The one-second minimum keeps the result at 1 or more, so the display never goes below 0.
        // At 11:59:59.5 noon is only 0.5 s away, so 21:00 is taken: 32400.5 s, rounded up to
        // 32401.
        if ((at - now).TotalSeconds() >= 1.0) {
            target = at;
            break;
        }
    }
    // Rounded up: the display shows one less, so it reads the whole seconds
    // left and the panel closes when the refill time is reached.
    return static_cast<int32_t>(std::ceil((target - now).TotalSeconds()));
}

void UICountPanel::Awake() {
    const std::string name = uiPanelName;
    BindButton(Owner(), "btnClose", [name] { CloseByName(name); });
    BindButton(Owner(), "btnOK", [name] { CloseByName(name); });
    startSeconds = SecondsToNextRefill(ShadowServer::NetTimeUtil::Now());
    Show(startSeconds);
}

void UICountPanel::Start() { StartRoutine(CountDown(startSeconds)); }

void UICountPanel::Show(int32_t seconds) {
    // For 3661 seconds the labels show 3660 split up: 1, 1 and 0.
    const int32_t shown = seconds - 1;
    SetPanelText(Owner(), "textHour", std::to_string(shown / 3600));
    SetPanelText(Owner(), "textMin", std::to_string((shown % 3600) / 60));
    SetPanelText(Owner(), "textSec", std::to_string(shown % 60));
}

Routine UICountPanel::CountDown(int32_t seconds) {
    // At 1 the labels read 0 for a last second, then the loop ends and the panel closes.
    while (seconds > 0) {
        Show(seconds);
        co_await WaitSeconds{1.0};
        --seconds;
    }
    CloseByName(uiPanelName);
}

void UICountOfferwallPanel::Awake() {
    UICountPanel::Awake();
    FillOfferwallList(Owner(), uiPanelName);
}

}  // namespace tumbla
