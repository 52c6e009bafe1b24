#pragma once
// The "refill" dump section: the refill allowances and what the open refill,
// count and offline panels show. Added by the UI's start-up.

#include <nlohmann/json.hpp>

namespace tumbla {

class PanelManager;

nlohmann::json DumpRefill(const PanelManager* panels);

}  // namespace tumbla
