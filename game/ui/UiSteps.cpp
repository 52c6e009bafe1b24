/*
 * Defines two automation steps, each as a pair of functions. The parse function checks the raw
 * step and copies the accepted fields into new arguments, or fills `error` and returns nothing.
 * The handler later works on those arguments and so reads required fields without checking them
 * again. Handlers report trouble as an "error" entry in their result, because whether a manager or
 * panel exists is known only when the step runs.
 */
#include "game/ui/UiSteps.h"

#include <nlohmann/json.hpp>

#include "engine/automation/AutomationSteps.h"
#include "game/core/UI.h"
#include "game/ui/PanelManager.h"

namespace tumbla::UiSteps {
namespace {

std::optional<nlohmann::json> ParsePanel(const nlohmann::json& step, std::string& error) {
    const auto what = step.find("what");
    const auto name = step.find("name");
    // The type is tested before the value is compared, so a number or a missing field gives the
    // same message as an unknown word.
    if (what == step.end() || !what->is_string() || (*what != "show" && *what != "close")) {
        error = "needs show or close";
        return std::nullopt;
    }
    // get_ref throws on a value that is not a string, so is_string has to be tested first.
    if (name == step.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
        error = "needs a panel name";
        return std::nullopt;
    }
    // Only declared panels: a script cannot make the manager load any path.
    if (!UI::Find(name->get<std::string>())) {
        // The quoted name is cut to 48 bytes, so a very long one cannot flood the message.
        error = "\"" + name->get<std::string>().substr(0, 48) + "\" is not a declared panel";
        return std::nullopt;
    }
    // Just the known fields are carried over; anything else in the step is ignored.
    nlohmann::json args{{"what", *what}, {"name", *name}};
    if (auto layer = step.find("layer"); layer != step.end()) {
        // The tests run left to right, and get<int> is reached only for an integer. Layer 4 with
        // show passes; layer 0, layer 5, 2.5 or any layer with close is refused.
        if (*what != "show" || !layer->is_number_integer() || layer->get<int>() < 1 || layer->get<int>() > 4) {
            error = "a layer is 1-4, and only for show";
            return std::nullopt;
        }
        args["layer"] = *layer;
    }
    return args;
}

nlohmann::json RunPanel(World&, const nlohmann::json& args) {
    PanelManager* panels = PanelManager::Instance();
    if (!panels) return {{"error", "no panel manager"}};
    const std::string name = args.at("name").get<std::string>();
    if (args.at("what") == "close") {
        // Closing a panel that is not open counts as an error, so a script notices when its idea
        // of the screen is wrong.
        if (!panels->GetUI(name).Get()) return {{"error", name + " is not open"}};
        panels->Close(name);
        return {{"closed", name}};
    }
    // Stays empty when no layer was given, which leaves the choice of layer to the manager.
    std::optional<int32_t> layer;
    if (auto l = args.find("layer"); l != args.end()) layer = l->get<int32_t>();
    // An empty handle from Show means that no panel came up.
    if (!panels->Show(name, layer).Get()) return {{"error", name + " could not be opened"}};
    return {{"shown", name}};
}

std::optional<nlohmann::json> ParseToast(const nlohmann::json& step, std::string& error) {
    const auto text = step.find("text");
    if (text == step.end() || !text->is_string() || text->get_ref<const std::string&>().empty()) {
        error = "needs a text";
        return std::nullopt;
    }
    return nlohmann::json{{"text", *text}};
}

nlohmann::json RunToast(World&, const nlohmann::json& args) {
    PanelManager* panels = PanelManager::Instance();
    if (!panels) return {{"error", "no panel manager"}};
    panels->ShowContent(args.at("text").get<std::string>(), 1);
    // An empty object has no "error" entry: the toast was handed over and there is nothing more to
    // report.
    return nlohmann::json::object();
}

}  // namespace

void Register() {
    AutomationSteps::StepDef panel;
    panel.name = "panel";
    panel.synopsis = "panel show NAME [LAYER] | panel close NAME";
    panel.help = "open a panel by name (on layer 1-4 if given) or close it";
    // The order follows the words of the synopsis: "panel show NAME 3" has what, name and layer in
    // that order.
    panel.shortKeys = {"what", "name", "layer"};
    panel.parse = ParsePanel;
    panel.handler = RunPanel;
    AutomationSteps::Register(std::move(panel));

    AutomationSteps::StepDef toast;
    toast.name = "toast";
    toast.synopsis = "toast TEXT";
    toast.help = "show TEXT as a toast";
    toast.shortKeys = {"text"};
    toast.restAsText = true;
    toast.parse = ParseToast;
    toast.handler = RunToast;
    AutomationSteps::Register(std::move(toast));
}

}  // namespace tumbla::UiSteps
