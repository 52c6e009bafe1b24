/*
 * Adds an automation step that drives the slot machine: it fixes the next outcome, adds spins or
 * turns the board to night. Parse checks the raw step and fills in defaults, and Run relies on the
 * cleaned object without checking it again. For a forced outcome, Build assembles a SlotsResult
 * through the local reward managers and Slots keeps it for its next request.
 */
#include "game/bonus/SlotsSteps.h"

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/automation/AutomationSteps.h"
#include "game/bonus/SceneStateManager.h"
#include "game/bonus/Slots.h"
#include "game/localserver/RewardManagers.h"
#include "game/localserver/SlotsManager.h"
#include "game/state/UserData.h"

namespace tumbla::SlotsSteps {
namespace {

using ShadowServer::CoinManager;
using ShadowServer::SlotsManager;
using ShadowServer::TokenManager;

constexpr std::pair<const char*, SlotsRewardType> kTypes[] = {
    {"green", SlotsRewardType::Green777},   {"golden", SlotsRewardType::Golden777},
    {"tokens", SlotsRewardType::Tokens150}, {"coins", SlotsRewardType::Coins100},
    {"card", SlotsRewardType::AmazonCard},  {"purple", SlotsRewardType::Purple777},
    {"none", SlotsRewardType::NONE}};

// Accepts a number from 0 to NONE or one of the names above, matched exactly; anything else gives
// nullopt.
std::optional<int32_t> TypeOf(const nlohmann::json& v) {
    if (v.is_number_integer()) {
        // Read as 64 bits so that a huge number fails the range check; cut to 32 bits first,
        // 4294967296 would pass as 0.
        const int64_t n = v.get<int64_t>();
        if (n >= 0 && n <= static_cast<int64_t>(SlotsRewardType::NONE)) return static_cast<int32_t>(n);
        return std::nullopt;
    }
    if (v.is_string())
        for (const auto& [name, type] : kTypes)
            if (v == name) return static_cast<int32_t>(type);
    return std::nullopt;
}

// Returns the position in GoldenPrize, or -1 for a count that is not a prize. Build uses the
// position to tell token prizes from coin prizes.
int32_t GoldenOutcome(int64_t count) {
    for (size_t i = 0; i < SlotsManager::GoldenPrize.size(); ++i)
        if (SlotsManager::GoldenPrize[i] == count) return static_cast<int32_t>(i);
    return -1;
}

// Run reads its arguments with at(), which throws on a missing key, so each branch must put out
// every key that Run uses for its action.
std::optional<nlohmann::json> Parse(const nlohmann::json& step, std::string& error) {
    const std::string action = step.value("action", "");
    if (action == "result") {
        auto value = step.find("value");
        std::optional<int32_t> type = value == step.end() ? std::nullopt : TypeOf(*value);
        if (!type) {
            error = "result needs a type: green, golden, tokens, coins, card, purple, none or 0-6";
            return std::nullopt;
        }
        // The default for a golden win without a count. It is passed along for the other types
        // too, where Build ignores it.
        int64_t count = SlotsManager::GoldenPrize[0];
        if (auto c = step.find("count"); c != step.end()) {
            // The kind is tested first because get on a string would throw. A count given with a
            // type other than golden is refused, not dropped.
            if (!c->is_number_integer() || *type != static_cast<int32_t>(SlotsRewardType::Golden777) ||
                GoldenOutcome(c->get<int64_t>()) < 0) {
                error = "a count is a golden prize: 144, 90, 180, 214 (tokens) or 112, 60, 102, 72 (coins)";
                return std::nullopt;
            }
            count = c->get<int64_t>();
        }
        return nlohmann::json{{"action", action}, {"type", *type}, {"count", count}};
    }
    if (action == "spins") {
        auto value = step.find("value");
        // The upper limit also ensures that Run's narrowing to 32 bits loses nothing.
        if (value == step.end() || !value->is_number_integer() || value->get<int64_t>() < 1 ||
            value->get<int64_t>() > 100) {
            error = "spins needs a whole number from 1 to 100";
            return std::nullopt;
        }
        return nlohmann::json{{"action", action}, {"count", value->get<int64_t>()}};
    }
    if (action == "night") {
        int64_t seconds = 45;
        if (auto value = step.find("value"); value != step.end()) {
            if (!value->is_number_integer() || value->get<int64_t>() < 1 || value->get<int64_t>() > 3600) {
                error = "night takes seconds from 1 to 3600";
                return std::nullopt;
            }
            seconds = value->get<int64_t>();
        }
        return nlohmann::json{{"action", action}, {"seconds", seconds}};
    }
    error = "needs result TYPE [COUNT], spins N or night [SECONDS]";
    return std::nullopt;
}

// A golden count must already be a known prize. GoldenOutcome's -1 for any other would fall below
// GoldenTokenOutcomes and be taken for a token prize.
SlotsResult Build(int32_t type, int32_t count) {
    SlotsResult r;
    r.type = type;
    switch (static_cast<SlotsRewardType>(type)) {
        case SlotsRewardType::Golden777: {
            const int32_t outcome = GoldenOutcome(count);
            if (outcome < SlotsManager::GoldenTokenOutcomes) r.tokencoin_nums = TokenManager::GetReward(count).tokencoin_nums;
            else r.chipcoin_nums = CoinManager::GetReward(count);
            break;
        }
        case SlotsRewardType::Tokens150:
            r.tokencoin_nums = TokenManager::GetReward(SlotsManager::Tokens150Prize).tokencoin_nums;
            break;
        case SlotsRewardType::Coins100: r.chipcoin_nums = CoinManager::GetReward(SlotsManager::Coins100Prize); break;
        case SlotsRewardType::Purple777:
            r.tokencoin_nums = TokenManager::GetReward(SlotsManager::PurplePrize).tokencoin_nums;
            break;
        // The remaining types carry no coin or token lists, only their number.
        default: break;
    }
    return r;
}

nlohmann::json Run(World&, const nlohmann::json& args) {
    const std::string action = args.at("action");
    if (action == "result") {
        // Only stores the outcome and starts no spin. Forcing again before the next request
        // replaces it.
        Slots::ForceNextResult(Build(args.at("type").get<int32_t>(), args.at("count").get<int32_t>()));
        return {{"forced", args.at("type")}};
    }
    if (action == "spins") {
        // At night this can start a spin at once. The count returned still includes that spin
        // while the reels turn, since it is taken when they stop.
        UserData::AddSlotsNum(args.at("count").get<int32_t>());
        return {{"spinsLeft", UserData::SlotsNum()}};
    }
    // Parse lets only three actions through, so what is left here is "night".
    SceneStateManager::ChangeState(SceneState::Id::NIGHT, args.at("seconds").get<int32_t>(), false);
    // Spins held since before the night need this push, as no new spin is being added. If one is
    // already under way, the call does nothing.
    Slots::CheckDoSlots();
    return {{"night", SceneStateManager::IsNight()}, {"busy", Slots::isSlotings}};
}

}  // namespace

void Register() {
    AutomationSteps::StepDef slots;
    slots.name = "slots";
    slots.synopsis = "slots result TYPE [COUNT] | slots spins N | slots night [SECONDS]";
    slots.help = "the slot machine: force the next result, add spins, or turn the board to night";
    // The keys follow the word order of the short form: in "slots result golden 90" the words
    // after the step's name fill action, value and count.
    slots.shortKeys = {"action", "value", "count"};
    slots.parse = Parse;
    slots.handler = Run;
    AutomationSteps::Register(std::move(slots));
}

}  // namespace tumbla::SlotsSteps
