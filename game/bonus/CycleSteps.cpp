/*
 * Gives automation scripts a "cycle" step that forces events of the day/night cycle on the loaded
 * board. Register supplies the name, the help and the parser, so steps can be checked without a
 * world; Bind attaches Run, which does the work. Parse passes on a checked pair of "what" and
 * "count", and Run reads both with at() and tests neither again.
 */
#include "game/bonus/CycleSteps.h"

#include <nlohmann/json.hpp>

#include "engine/automation/AutomationSteps.h"
#include "game/board/BoardDoors.h"
#include "game/board/CheckWall.h"
#include "game/board/TNGameSystem.h"
#include "game/bonus/CycleStartup.h"

namespace tumbla::CycleSteps {
namespace {

constexpr const char* kName = "cycle";

std::optional<nlohmann::json> Parse(const nlohmann::json& step, std::string& error) {
    auto what = step.find("what");
    if (what == step.end() || !what->is_string() ||
        (*what != "lights" && *what != "collect" && *what != "crazynight")) {
        error = "needs lights, collect or crazynight";
        return std::nullopt;
    }
    // Written into the result for lights and crazynight too, so "count" is present in each parsed
    // step.
    int64_t count = 1;
    if (auto c = step.find("count"); c != step.end()) {
        // The type test stands before get, which would throw on a string. A count beside lights or
        // crazynight is refused, even 1.
        if (*what != "collect" || !c->is_number_integer() || c->get<int64_t>() < 1 || c->get<int64_t>() > 100) {
            error = "only collect takes a count, a whole number from 1 to 100";
            return std::nullopt;
        }
        count = c->get<int64_t>();
    }
    return nlohmann::json{{"what", *what}, {"count", count}};
}

nlohmann::json Run(World&, const nlohmann::json& args) {
    const std::string what = args.at("what").get<std::string>();
    TNGameSystem* board = TNGameSystem::Instance;
    if (!board) return {{"error", "the board is not loaded"}};
    if (what == "lights") {
        for (CheckWall* w : board->Collectors()) w->SetIsLightOn(true);
        // Checked once, after the loop, so the board sees every collector lit.
        board->CheckTumbla(0);
    } else if (what == "collect") {
        for (int64_t i = 0; i < args.at("count").get<int64_t>(); ++i) BoardCycleDoor::Get().OnCollected();
    } else {
        board->StartCrazyNight();
    }
    return {{"cycle", CycleStartup::Dump()}};
}

}  // namespace

void Register() {
    AutomationSteps::StepDef def;
    def.name = kName;
    def.synopsis = "cycle lights | cycle collect [N] | cycle crazynight";
    def.help = "light every collector, land N items in the collect car, or start the jar's crazy night";
    def.shortKeys = {"what", "count"};
    def.parse = Parse;
    AutomationSteps::Register(std::move(def));
}

void Bind() {
    // Register may have run already; the test keeps the step from being registered twice.
    if (!AutomationSteps::Find(kName)) Register();
    AutomationSteps::Bind(kName, Run);
}

}  // namespace tumbla::CycleSteps
