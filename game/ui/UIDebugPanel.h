#pragma once
// The developer panel ("UIDebugPanel", never masked): shortcuts that change
// the player state and the local server's copy directly. Opened from the
// main screen's debug button, which the setting "app.debugPanel" shows.
//
//   closeBtn         close the panel
//   addPhysicalBtn   +40 energy in the second slot; server energy 40
//   subPhysicalBtn   the energy slots become 5000 empty slots; server energy 0
//   addTokenBtn / subTokenBtn     tokens doubled (1 when 0) / halved
//   addDollarBtn / subDollarBtn   dollars doubled (0.01 when 0) / halved
//   addCardBtn / subCardBtn       gift cards doubled (1 when 0) / halved
//   slotBtn          one slot spin at night, else one roulette spin
//   loginBtn         server login day + 1, shown in loginText
//   tapjoyBtn        night for 30 s
//   endlessBtn       one saved coin
//   energyBtn        lucky energy + 10 (UIDebugDoor)
//   speedBtn         game speed 8x when at 1x, else 1x
//   subsBtn          video refills left today = 0
// weightText shows UserData::weight on every WEIGHT event.

#include <cstdint>

#include "engine/base/Door.h"
#include "engine/core/Component.h"
#include "game/core/EventCenter.h"

namespace tumbla {

// What the debug panel changes in parts it does not include; installed by
// their owners (the lucky energy by the day/night cycle).
class UIDebugDoor : public Door<UIDebugDoor> {
public:
    // False when nobody keeps a lucky energy.
    virtual bool AddLuckyEnergy(int32_t /*amount*/) { return false; }
};

class UIDebugPanel : public Component {
public:
    static constexpr float kFastSpeed = 8.0f;
    static constexpr int32_t kEmptySlots = 5000;
    static constexpr int32_t kNightSeconds = 30;

    void Awake() override;
    void OnDestroy() override;

    void AddPhysical();
    void SubPhysical();
    void ScaleTokens(bool up);
    void ScaleDollars(bool up);
    void ScaleCards(bool up);
    void AddSpin();
    void NextLoginDay();
    void Night();
    void AddSavedCoin();
    void AddLuckyEnergy();
    void ToggleSpeed();
    void NoVideoRefills();
    void OnWeight(const EventPayload& = {});

private:
    void ShowLoginDay();
};

}  // namespace tumbla
