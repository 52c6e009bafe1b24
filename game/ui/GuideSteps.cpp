/*
 * Lets an automation script set the tutorial step and adds the tutorial's state to the dump.
 * ParseGuide refuses a step outside the range before RunGuide stores it, and the three functions
 * at the end connect both parts to the automation code.
 */
#include "game/ui/GuideSteps.h"

#include <nlohmann/json.hpp>

#include "engine/app/AutomationDriver.h"
#include "engine/automation/AutomationSteps.h"
#include "game/core/UI.h"
#include "game/state/UserData.h"
#include "game/ui/PanelManager.h"
#include "game/ui/UIGuidePanel.h"

namespace tumbla::GuideSteps {
namespace {

constexpr const char* kSection = "guide";

std::optional<nlohmann::json> ParseGuide(const nlohmann::json& step, std::string& error) {
    const auto value = step.find("step");
    // The order of the tests matters: the value may be read only once it is known to exist and to
    // be an integer.
    if (value == step.end() || !value->is_number_integer() || value->get<int>() < 0 ||
        value->get<int>() > UIGuidePanel::kLastStep) {
        error = "needs a step 0-7";
        return std::nullopt;
    }
    return nlohmann::json{{"step", *value}};
}

nlohmann::json RunGuide(World&, const nlohmann::json& args) {
    const int32_t step = args.at("step").get<int32_t>();
    // The step is stored even when no tutorial panel is open; a panel already on screen is then
    // told to show it as well.
    UserData::SetCurGuideID(step);
    PanelManager* panels = PanelManager::Instance();
    if (UIGuidePanel* open = panels ? panels->GetPanel<UIGuidePanel>(UI::UIGUIDEPANEL) : nullptr)
        open->ShowStep(step);
    return {{"step", step}};
}

}  // namespace

void Register() {
    AutomationSteps::StepDef guide;
    guide.name = "guide";
    guide.synopsis = "guide STEP";
    guide.help = "set the tutorial's step (0-7; 7 skips it)";
    guide.shortKeys = {"step"};
    guide.parse = ParseGuide;
    guide.handler = RunGuide;
    AutomationSteps::Register(std::move(guide));
}

void InstallDump() {
    AutomationDriver::AddDumpProvider(kSection, [](World&) { return UIGuidePanel::Dump(); });
}

void RemoveDump() { AutomationDriver::RemoveDumpProvider(kSection); }

}  // namespace tumbla::GuideSteps
