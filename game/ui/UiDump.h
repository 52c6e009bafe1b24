#pragma once
// The "ui" dump section: open panels per layer with their state, the show
// order, the mask (owner, layer, alpha), the toast and the loading overlay,
// plus the fields screens outside this module add (SetUiDumpField: the
// login screen's "login").

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace tumbla {

class PanelManager;

nlohmann::json DumpUi(const PanelManager* panels);
// Adds (or with an empty `field`, removes) the field `key` of the ui dump.
void SetUiDumpField(const std::string& key, std::function<nlohmann::json()> field);

}  // namespace tumbla
