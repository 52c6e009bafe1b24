#pragma once
// The "ui" dump section: open panels per layer with their state, the show
// order, the mask (owner, layer, alpha), the toast and the loading overlay.

#include <nlohmann/json.hpp>

namespace tumbla {

class PanelManager;

nlohmann::json DumpUi(const PanelManager* panels);

}  // namespace tumbla
