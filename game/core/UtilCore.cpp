/*
 * Starts routines on the GameManager, and keeps the device code in the preferences so that later
 * calls can reuse the stored text.
 */
#include "game/core/UtilCore.h"

#include "engine/prefs/PlayerPrefs.h"
#include "game/core/DataHub.h"
#include "game/core/GameManager.h"
#include "game/foundation/Log.h"
#include "services/sdk/DeviceInfoService.h"

namespace tumbla::Util {

RoutineHandle StartCor(Routine routine) {
    GameManager* host = DataHub::Get<GameManager>();
    if (!host) {
        Log::E("Util", "StartCor: no GameManager in the DataHub");
        return {};
    }
    // The routine is moved into the host, so the caller's object is used up.
    return host->StartRoutine(std::move(routine));
}

std::string GetEquipmentCode() {
    std::string code = PlayerPrefs::GetString(kEquipmentCodeKey);
    if (code.empty()) {
        code = DeviceInfoService::DeviceUniqueIdentifier();
        // A failed store only logs a warning; the caller still gets the identifier just read.
        if (!PlayerPrefs::SetString(kEquipmentCodeKey, code)) {
            Log::W("Util", "GetEquipmentCode: the device code could not be stored");
        }
    }
    return code;
}

}  // namespace tumbla::Util
