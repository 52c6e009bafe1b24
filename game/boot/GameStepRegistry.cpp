// Every subsystem's automation steps, registered before a script is checked.
#include "game/boot/GameSteps.h"

#include "game/account/AccountStartup.h"
#include "game/ads/AdsStartup.h"
#include "game/bonus/BonusSteps.h"
#include "game/ui/SettingsSteps.h"
#include "game/ui/UiSteps.h"

namespace tumbla::GameSteps {

void Register() {
    RegisterPlayerSteps();
    UiSteps::Register();
    BonusSteps::Register();
    AdsSteps::Register();
    AccountSteps::Register();
    SettingsSteps::Register();
}

}  // namespace tumbla::GameSteps
