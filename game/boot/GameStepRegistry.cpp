// Every subsystem's automation steps, registered before a script is checked.
#include "game/boot/GameSteps.h"

#include "game/account/AccountStartup.h"
#include "game/ads/AdsStartup.h"
#include "game/bonus/BonusSteps.h"
#include "game/tools/ToolsStartup.h"
#include "game/ui/UiSteps.h"

namespace tumbla::GameSteps {

void Register() {
    RegisterPlayerSteps();
    UiSteps::Register();
    BonusSteps::Register();
    AdsSteps::Register();
    AccountSteps::Register();
    ToolsSteps::Register();
}

}  // namespace tumbla::GameSteps
