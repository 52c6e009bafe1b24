#pragma once
// The conversion panel: each balance against its cash-out threshold and
// the payout it buys. Tapping a balance opens the cash-out wizard when the
// balance reaches its rule, else the short note with what is missing. The
// balance lines follow the balance events while the panel is open.
//
// A kind without a rule in the stored list shows "-" for its line and
// payout, and its button does nothing but log.

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "game/core/EventCenter.h"

namespace tumbla {

class UIConvertPanel : public Component {
public:
    void Awake() override;
    void OnDestroy() override;

    // The threshold checks of the three balance buttons.
    void OnTokenBtn();
    void OnCashBtn();
    void OnCardBtn();

    void RefreshToken();
    void RefreshDollar();
    void RefreshCard();

private:
    EventSubscription coinEvent, cashEvent, cardEvent;
};

}  // namespace tumbla
