/*
 * Adds the "fly" and "bottle" steps to the automation driver. Each step is a pair: a parser that
 * checks the raw JSON and returns either a normalised argument object or an error text, and a
 * handler that acts on those arguments. The handlers read their keys without checking again, so
 * they depend on the parser having filled in each one.
 */
#include "game/bonus/BonusSteps.h"

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/automation/AutomationSteps.h"
#include "game/bonus/UICoinFlyPanel.h"
#include "game/core/EventCenter.h"
#include "game/core/EventID.h"
#include "game/state/UserData.h"

namespace tumbla::BonusSteps {
namespace {

// Both the check in ParseFly and the mapping in RunFly read this table. A new kind also has to be
// added to the error text and the synopsis, which spell the names out.
constexpr std::pair<const char*, ItemType> kKinds[] = {{"token", ItemType::Token},
                                                       {"coin", ItemType::Coin},
                                                       {"card", ItemType::AmazonCard},
                                                       {"fruit", ItemType::Fruit}};

// Fails on a missing key, a non-integer (2.0 counts as a float) or a value outside lo to hi, both
// ends included. An out-of-range value is still written to out, so callers must not use it after a
// false.
bool WholeIn(const nlohmann::json& step, const char* key, int64_t lo, int64_t hi, int64_t& out) {
    auto it = step.find(key);
    if (it == step.end() || !it->is_number_integer()) return false;
    out = it->get<int64_t>();
    return out >= lo && out <= hi;
}

std::optional<nlohmann::json> ParseFly(const nlohmann::json& step, std::string& error) {
    auto kind = step.find("kind");
    bool known = false;
    if (kind != step.end() && kind->is_string())
        for (const auto& [name, type] : kKinds) known = known || *kind == name;
    if (!known) {
        error = "needs a kind: token, coin, card or fruit";
        return std::nullopt;
    }
    int64_t index = 0, count = 1;
    if (!WholeIn(step, "index", 0, 6, index)) {
        error = "needs a tier index from 0 to 6";
        return std::nullopt;
    }
    auto x = step.find("x");
    // The type test comes first because get<double>() throws on a value that is not a number.
    if (x == step.end() || !x->is_number() || !std::isfinite(x->get<double>()) ||
        std::abs(x->get<double>()) > 1e4) {
        error = "needs a board x (a number)";
        return std::nullopt;
    }
    // An absent count keeps the default of 1, while a count that is present but invalid is an
    // error.
    if (step.contains("count") && !WholeIn(step, "count", 1, 100, count)) {
        error = "count must be a whole number from 1 to 100";
        return std::nullopt;
    }
    return nlohmann::json{{"kind", *kind}, {"index", index}, {"x", x->get<double>()}, {"count", count}};
}

nlohmann::json RunFly(World&, const nlohmann::json& args) {
    UICoinFlyPanel* panel = UICoinFlyPanel::instance;
    if (!panel) return {{"error", "the fly-in layer is not open"}};
    // This starting value gets replaced, since ParseFly lets through only names found in the
    // table.
    ItemType type = ItemType::Token;
    for (const auto& [name, t] : kKinds)
        if (args.at("kind") == name) type = t;
    // Worked out once, so that all the fly-ins of one step share a starting point.
    const glm::vec2 start = UICoinFlyPanel::StartFor(args.at("x").get<float>());
    for (int64_t i = 0; i < args.at("count").get<int64_t>(); ++i)
        panel->Show(type, args.at("index").get<int32_t>(), 0.0f, start);
    return {{"alive", panel->Alive()}, {"start", {start.x, start.y}}};
}

std::optional<nlohmann::json> ParseBottle(const nlohmann::json& step, std::string& error) {
    int64_t index = 0;
    // The bound follows FruitKinds, but the error and help texts have 37 written in and must be
    // changed along with it.
    if (!WholeIn(step, "index", 0, UserData::FruitKinds - 1, index)) {
        error = "needs a bottle index from 0 to 37";
        return std::nullopt;
    }
    return nlohmann::json{{"index", index}};
}

nlohmann::json RunBottle(World&, const nlohmann::json& args) {
    const int32_t index = args.at("index").get<int32_t>();
    // The bottle is added before the event goes out, so listeners that read the counts see the new
    // one.
    UserData::AddFruit(index);
    EventCenter::PostDispatchEvent(EventID::UPDATEFRUIT);
    return {{"index", index}, {"owned", (*UserData::Fruit())[index]}};
}

}  // namespace

void Register() {
    AutomationSteps::StepDef fly;
    fly.name = "fly";
    fly.synopsis = "fly token|coin|card|fruit INDEX X [COUNT]";
    fly.help = "reward fly-ins as a credited item at board x X shows them (balances unchanged)";
    fly.shortKeys = {"kind", "index", "x", "count"};
    fly.parse = ParseFly;
    fly.handler = RunFly;
    AutomationSteps::Register(std::move(fly));

    AutomationSteps::StepDef bottle;
    bottle.name = "bottle";
    bottle.synopsis = "bottle INDEX";
    bottle.help = "the player owns one more drift bottle INDEX (0-37)";
    bottle.shortKeys = {"index"};
    bottle.parse = ParseBottle;
    bottle.handler = RunBottle;
    AutomationSteps::Register(std::move(bottle));
}

}  // namespace tumbla::BonusSteps
