#pragma once
// Util members that need the start-up component and the device: routines
// hosted on the GameManager, and the device code.

#include <string>

#include "engine/core/Routine.h"

namespace tumbla::Util {

// Starts `routine` on the GameManager found in the DataHub. A null handle,
// with an error line, when there is none (or it is inactive).
RoutineHandle StartCor(Routine routine);

// Preference key of the device code.
inline constexpr const char* kEquipmentCodeKey = "EquipmentCode";
// The device code: the text stored under "EquipmentCode"; when that is
// empty, the device's unique identifier, stored there first.
std::string GetEquipmentCode();

}  // namespace tumbla::Util
