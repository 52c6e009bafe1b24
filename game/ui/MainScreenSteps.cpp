/*
 * Adds a "panel" automation step that shows or closes a panel by name. Register hands the step
 * definition to AutomationSteps; ParsePanel turns the raw step into a checked action and name, and
 * RunPanel passes them to the live PanelManager.
 */
#include "game/ui/MainScreenSteps.h"

#include <string>

#include <nlohmann/json.hpp>

#include "engine/automation/AutomationSteps.h"
#include "game/core/UI.h"
#include "game/ui/PanelManager.h"

namespace tumbla::MainScreenSteps {
namespace {

std::optional<nlohmann::json> ParsePanel(const nlohmann::json& step, std::string& error) {
    auto a = step.find("action");
    auto n = step.find("name");
    std::string action = "show", name;
    if (a != step.end() && a->is_string()) name = a->get<std::string>();
    // A lone word arrives under "action", so it is first taken as the name with "show" implied.
    // Only when "name" is also present does that first word become the action. "panel
    // UIDebugPanel" thus shows that panel, while "panel close" alone looks for a panel called
    // "close".
    if (n != step.end() && n->is_string()) {
        action = name;
        name = n->get<std::string>();
    }
    if (action != "show" && action != "close") {
        error = "takes show or close before the name";
        return std::nullopt;
    }
    // Only declared panels: a script cannot make the manager load any path.
    if (!UI::Find(name)) {
        error = "\"" + name.substr(0, 48) + "\" is not a declared panel";
        return std::nullopt;
    }
    return nlohmann::json{{"action", action}, {"name", name}};
}

nlohmann::json RunPanel(World&, const nlohmann::json& args) {
    PanelManager* panels = PanelManager::Instance();
    if (!panels) return {{"error", "no panel manager"}};
    const std::string& name = args.at("name").get_ref<const std::string&>();
    if (args.at("action") == "close") {
        // Close ignores a name that is not open, so the step still answers "closed" then. The
        // answer also does not wait for a close animation.
        panels->Close(name);
        return {{"closed", name}};
    }
    if (!panels->Show(name)) return {{"error", "could not open " + name}};
    return {{"shown", name}};
}

}  // namespace

void Register() {
    AutomationSteps::StepDef panel;
    panel.name = "panel";
    panel.synopsis = "panel [show|close] NAME";
    panel.help = "opens or closes a declared panel by name";
    panel.shortKeys = {"action", "name"};
    panel.parse = ParsePanel;
    panel.handler = RunPanel;
    AutomationSteps::Register(std::move(panel));
}

}  // namespace tumbla::MainScreenSteps
