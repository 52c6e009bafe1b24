/*
 * Supplies the "set" step and prepares the clock and random source for an automation run. A step
 * first goes through ParseSet, which checks it against kQuantities and reduces it to a "what" and
 * a "value"; RunSet then trusts that shape and writes to the player state, in some cases also to
 * the local server's store. RegisterPlayerSteps ties the two functions together in one step
 * definition.
 */
#include "game/boot/GameSteps.h"

#include <cmath>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/automation/AutomationSteps.h"
#include "engine/base/DateTime.h"
#include "engine/base/Random.h"
#include "engine/settings/Settings.h"
#include "game/core/ConstStr.h"
#include "game/core/EventCenter.h"
#include "game/core/EventID.h"
#include "game/core/GameClock.h"
#include "game/core/GameClockStep.h"
#include "game/localserver/ShadowServerData.h"
#include "game/state/UserData.h"

namespace tumbla::GameSteps {
namespace {

struct Quantity {
    const char* name;
    double max;
    bool whole;
};

// Largest values a script may set; the setters cap dollars and cards lower.
constexpr Quantity kQuantities[] = {
    {"tokens", 2147483647.0, true}, {"dollars", 1e6, false}, {"cards", 1e6, true},
    {"energy", 1e6, true},          {"spins", 1e6, true},    {"freeTools", 1e6, true},
    {"videoTokens", 1e6, true},
};

// Shown in error messages only. It has to be kept in step with kQuantities by hand, as does the
// chain of names in RunSet.
constexpr const char* kNames = "tokens, dollars, cards, energy, spins, freeTools or videoTokens";

// Returns the checked arguments, or nothing with the reason in `error`. RunSet depends on these
// checks, because its get<int32_t>() calls convert without looking at the range.
std::optional<nlohmann::json> ParseSet(const nlohmann::json& step, std::string& error) {
    auto what = step.find("what");
    if (what == step.end() || !what->is_string()) {
        error = std::string("needs what to set: ") + kNames;
        return std::nullopt;
    }
    const std::string& name = what->get_ref<const std::string&>();
    const Quantity* q = nullptr;
    for (const Quantity& candidate : kQuantities)
        if (name == candidate.name) q = &candidate;
    if (!q) {
        error = "cannot set \"" + name.substr(0, 32) + "\" (" + kNames + ")";
        return std::nullopt;
    }
    auto value = step.find("value");
    // The test is on the JSON type, not the value: for a whole quantity 5 passes, while 5.0 is
    // stored as a float and is refused.
    if (value == step.end() || !value->is_number() || (q->whole && !value->is_number_integer())) {
        error = name + (q->whole ? " needs a whole number" : " needs a number");
        return std::nullopt;
    }
    const double v = value->get<double>();
    // NaN makes both comparisons false, so the range tests alone would let it through; isfinite
    // stops it.
    if (!std::isfinite(v) || v < 0.0 || v > q->max) {
        error = name + " must be between 0 and " + nlohmann::json(q->max).dump();
        return std::nullopt;
    }
    return nlohmann::json{{"what", name}, {"value", *value}};
}

// Most branches read the value back after writing, so the answer shows what the setter kept and
// not what was asked for.
nlohmann::json RunSet(World&, const nlohmann::json& args) {
    const std::string& what = args.at("what").get_ref<const std::string&>();
    const nlohmann::json& value = args.at("value");
    nlohmann::json r{{"what", what}};
    if (what == "tokens") {
        UserData::SetToken(value.get<int32_t>());
        EventCenter::PostDispatchEvent(EventID::UPDATECOIN);
        r["value"] = UserData::Token();
    } else if (what == "dollars") {
        UserData::SetCoin(value.get<float>());
        // The server side counts hundredths: 12.34 dollars become 1234. Rounding matters, since
        // 0.29 * 100.0 is slightly below 29 and a plain cast would give 28.
        ShadowServerData::SetCoin(static_cast<int32_t>(std::lround(value.get<double>() * 100.0)));
        EventCenter::PostDispatchEvent(EventID::UPDATEHBCASH);
        r["value"] = UserData::Coin();
    } else if (what == "cards") {
        UserData::SetAmazonCard(value.get<int32_t>());
        EventCenter::PostDispatchEvent(EventID::UPDATE_AMAZON_CARD);
        r["value"] = UserData::AmazonCard();
    } else if (what == "energy") {
        const int32_t n = value.get<int32_t>();
        // The whole amount goes in as one entry of the lowest worth, TokenWorth[0] = 1.
        UserData::PhysicalResetAll({TokenCoinNum{ConstStr::TokenWorth[0], n}});
        ShadowServerData::SetPhysical(n);
        r["value"] = UserData::PhysicalCount();
    } else if (what == "spins") {
        UserData::SetSlotsNum(value.get<int32_t>());
        r["value"] = UserData::SlotsNum();
    } else if (what == "freeTools") {
        // One number feeds three counters, so the answer echoes n instead of reading one of them
        // back.
        const int32_t n = value.get<int32_t>();
        UserData::SetWallFreeCount(n);
        UserData::SetShakeFreeCount(n);
        UserData::SetNoBaffleFreeCount(n);
        r["value"] = n;
    } else if (what == "videoTokens") {
        UserData::SetGetTokenByVideoCount(value.get<int32_t>());
        UserData::ServerMirror().SetGetTokenByVideoCount(value.get<int32_t>());
        r["value"] = UserData::GetTokenByVideoCount();
    }
    return r;
}

}  // namespace

void RegisterPlayerSteps() {
    GameClockStep::Register();

    AutomationSteps::StepDef set;
    set.name = "set";
    set.synopsis = "set tokens|dollars|cards|energy|spins|freeTools|videoTokens VALUE";
    set.help = "set a balance or count of the player (and the local server's copy)";
    set.shortKeys = {"what", "value"};
    set.parse = ParseSet;
    set.handler = RunSet;
    AutomationSteps::Register(std::move(set));
}

// Only the random draws are fixed by the seed. The clock still starts at a different moment in
// each run, so a script that depends on the time of day has to move it itself.
void BeginAutomationRun() {
    GameClock::UseScriptedClock(DateTime::Now().Ticks());
    // The board's own draws (drop spread, spawn points, variants) replay: the
    // same script moves the same items the same way.
    EngineRandom::InitState(static_cast<int32_t>(Settings::Global().GetInt("app.automationSeed", 20261225)));
}

}  // namespace tumbla::GameSteps
