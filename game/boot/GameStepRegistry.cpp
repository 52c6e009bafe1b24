// Every subsystem's automation steps, registered before a script is checked.
#include "game/boot/GameSteps.h"

#include "game/account/AccountStartup.h"
#include "game/ads/AdsStartup.h"
#include "game/bonus/BonusSteps.h"
#include "game/bonus/CycleSteps.h"
#include "game/ui/UiSteps.h"

namespace tumbla::GameSteps {

void Register() {
    RegisterPlayerSteps();
    UiSteps::Register();
    BonusSteps::Register();
    CycleSteps::Register();
    AdsSteps::Register();
    AccountSteps::Register();
}

}  // namespace tumbla::GameSteps
