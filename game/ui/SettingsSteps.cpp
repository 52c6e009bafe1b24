/*
 * Lets an automation script choose what the open info panel shows. ParseInfo turns the word into a
 * number while the step is parsed, and RunInfo later applies that number to the panel and answers
 * with the resulting title.
 */
#include "game/ui/SettingsSteps.h"

#include <array>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/automation/AutomationSteps.h"
#include "game/core/UI.h"
#include "game/ui/PanelManager.h"
#include "game/ui/UIInfoPanel.h"

namespace tumbla::SettingsSteps {
namespace {

// The order matters: a word's position is cast to InfoType in RunInfo, so "rule" becomes 1.
// Reordering this list alone would select other contents.
constexpr std::array<const char*, 4> kTypes = {"tip", "rule", "probability", "term"};

std::optional<nlohmann::json> ParseInfo(const nlohmann::json& step, std::string& error) {
    // A missing "what" reads as an empty string, which matches no word and ends in the error
    // below.
    const std::string what = step.value("what", std::string());
    for (size_t i = 0; i < kTypes.size(); ++i)
        if (what == kTypes[i]) return nlohmann::json{{"type", static_cast<int32_t>(i)}};
    error = "needs tip|rule|probability|term";
    return std::nullopt;
}

nlohmann::json RunInfo(World&, const nlohmann::json& args) {
    PanelManager* panels = PanelManager::Instance();
    UIInfoPanel* info = panels ? panels->GetPanel<UIInfoPanel>(UI::UIINFOPANEL) : nullptr;
    if (!info) return {{"error", "the info panel is not open"}};
    info->SetType(static_cast<InfoType>(args["type"].get<int32_t>()));
    return {{"title", info->TitleText()}};
}

}  // namespace

void Register() {
    AutomationSteps::StepDef info;
    info.name = "info";
    info.synopsis = "info tip|rule|probability|term";
    info.help = "show one content of the open info panel";
    info.shortKeys = {"what"};
    info.parse = ParseInfo;
    info.handler = RunInfo;
    AutomationSteps::Register(std::move(info));
}

}  // namespace tumbla::SettingsSteps
