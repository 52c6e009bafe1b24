// Every subsystem's automation steps, registered before a script is checked.
#include "game/boot/GameSteps.h"

#include "game/account/AccountStartup.h"
#include "game/ads/AdsStartup.h"
#include "game/ads/OfferwallStartup.h"
#include "game/bonus/BonusSteps.h"
#include "game/bonus/RouletteSteps.h"
#include "game/bonus/SlotsSteps.h"
#include "game/ui/GuideSteps.h"
#include "game/bonus/CycleSteps.h"
#include "game/tools/ToolsStartup.h"
#include "game/ui/SettingsSteps.h"
#include "game/ui/UiSteps.h"

namespace tumbla::GameSteps {

// RegisterPlayerSteps, defined in GameSteps.cpp, brings in "clock" and "set"; each later call
// hands over to one subsystem's own Register. The list is written out by hand, so a subsystem's
// steps join through this function only when its call is added here.
void Register() {
    RegisterPlayerSteps();
    UiSteps::Register();
    BonusSteps::Register();
    RouletteSteps::Register();
    SlotsSteps::Register();
    CycleSteps::Register();
    AdsSteps::Register();
    OfferwallSteps::Register();
    AccountSteps::Register();
    GuideSteps::Register();
    ToolsSteps::Register();
    SettingsSteps::Register();
}

}  // namespace tumbla::GameSteps
