/*
 * Adds the "roulette" automation step. The parser reduces the optional argument to an object with
 * a checked count, and the handler credits that many spins and answers with the roulette's dump.
 */
#include "game/bonus/RouletteSteps.h"

#include <nlohmann/json.hpp>

#include "engine/automation/AutomationSteps.h"
#include "game/bonus/LuckyRoulette.h"
#include "game/state/UserData.h"

namespace tumbla::RouletteSteps {
namespace {

std::optional<nlohmann::json> ParseRoulette(const nlohmann::json& step, std::string& error) {
    int64_t count = 1;
    if (auto it = step.find("count"); it != step.end()) {
        // The type test comes first, so a string or 2.5 is refused before get runs; comparing in
        // 64 bits refuses huge values too, which keeps the handler's int32_t read exact.
        if (!it->is_number_integer() || it->get<int64_t>() < 1 || it->get<int64_t>() > 100) {
            error = "count must be a whole number from 1 to 100";
            return std::nullopt;
        }
        count = it->get<int64_t>();
    }
    return nlohmann::json{{"count", count}};
}

nlohmann::json RunRoulette(World&, const nlohmann::json& args) {
    UserData::AddRouletteNum(args.at("count").get<int32_t>());
    return LuckyRoulette::Dump();
}

}  // namespace

void Register() {
    AutomationSteps::StepDef def;
    def.name = "roulette";
    def.synopsis = "roulette [COUNT]";
    def.help = "COUNT (default 1) more roulette spins for the player; by day the wheel starts at once";
    def.shortKeys = {"count"};
    def.parse = ParseRoulette;
    def.handler = RunRoulette;
    AutomationSteps::Register(std::move(def));
}

}  // namespace tumbla::RouletteSteps
