/*
 * Collects running figures about the local server and publishes them as one section of the
 * automation dump. AfterBalanceWrite compares the player's balances with the server's and adds up
 * credits, while RecordDraw and RecordPrize tally outcomes by name. They all add to one State,
 * which Dump combines with the current balances and limits. The checks count and keep samples;
 * they correct no balance.
 */
#include "game/localserver/ServerAudit.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/app/AutomationDriver.h"
#include "game/localserver/RandomHelper.h"
#include "game/localserver/ServerUtils.h"
#include "game/localserver/ShadowServerData.h"
#include "game/localserver/ShadowServerManager.h"
#include "game/state/CounterInfo.h"
#include "game/state/UserData.h"

namespace tumbla::ShadowServer {
namespace {

constexpr const char* kDumpSection = "server";
constexpr size_t kKeptViolations = 8;

// counts[i] is the number of draws that gave index i. The weights are kept beside it so that
// observed frequencies can be compared with the intended ones.
struct Table {
    std::vector<int32_t> weights;
    std::vector<int64_t> counts;
    int64_t misses = 0;  // draws that found no outcome (-1)
};

struct Prize {
    int64_t answers = 0;
    int64_t tokens = 0;
    int64_t chips = 0;
    int64_t energy = 0;
};

struct Balances {
    int32_t tokens = 0;
    int32_t chips = 0;
    int32_t cards = 0;
};

struct State {
    // std::less<> lets find take a string_view directly, without building a std::string for each
    // lookup.
    std::map<std::string, Table, std::less<>> tables;
    std::map<std::string, Prize, std::less<>> prizes;
    int64_t writes = 0;
    int64_t credits = 0;  // writes that raised a balance
    int64_t creditedTokens = 0;
    int64_t creditedChips = 0;
    int64_t creditedCards = 0;
    int64_t mismatches = 0;
    int64_t negatives = 0;
    int64_t capBreaches = 0;
    nlohmann::json violations = nlohmann::json::array();
    bool seen = false;
    Balances last;
};

State& S() {
    static State state;
    return state;
}

void Keep(const char* what, const Balances& player, const Balances& server) {
    // Just the first eight samples are kept, which bounds the dump; the counters go on rising
    // after that.
    if (S().violations.size() >= kKeptViolations) return;
    S().violations.push_back({{"check", what},
                              {"write", S().writes},
                              {"player", {player.tokens, player.chips, player.cards}},
                              {"server", {server.tokens, server.chips, server.cards}}});
}

}  // namespace

// Call it once both the player's and the server's copies hold the new balance. Between the two
// writes they differ, and that would be counted as a mismatch.
void ServerAudit::AfterBalanceWrite() {
    State& s = S();
    // Raised before the checks, so the "write" number in a kept sample counts from 1.
    ++s.writes;
    const Balances player{UserData::Token(), ShadowServerManager::PlayerChips(), UserData::AmazonCard()};
    const Balances server{ShadowServerData::Token(), ShadowServerData::Coin(), ShadowServerData::AmazonCard()};

    // The three checks are independent, and one write can fail several: player tokens -1 against
    // server tokens 0 adds to both mismatches and negatives.
    if (player.tokens != server.tokens || player.chips != server.chips || player.cards != server.cards) {
        ++s.mismatches;
        Keep("equal", player, server);
    }
    if (player.tokens < 0 || player.chips < 0 || player.cards < 0 || server.tokens < 0 || server.chips < 0 ||
        server.cards < 0) {
        ++s.negatives;
        Keep("nonNegative", player, server);
    }
    const auto counter = UserData::CounterInfo();
    // The configured limit can tighten the cap but not loosen it: a coinLimit of 50 gives 50, one
    // of 120 gives 98. The card cap below works the same way with 48.
    const float coinCap = counter ? std::min(counter->coinLimit, 98.0f) : 98.0f;
    const int32_t cardCap = counter ? std::min(counter->amazionLimit, 48) : 48;
    // The player's coins are tested through UserData::Coin() against the float cap, not through
    // player.chips; the server's chips have their own cap, CoinHardCap.
    if (UserData::Coin() > coinCap || player.cards > cardCap || server.chips > ShadowServerData::CoinHardCap ||
        server.cards > ShadowServerData::AmazonCardHardCap) {
        ++s.capBreaches;
        Keep("caps", player, server);
    }

    // The first write has nothing to be compared with and just sets the baseline, so balances the
    // player already held are not counted as credits.
    if (s.seen) {
        // Widened to 64 bits before subtracting, so the difference of two int32_t balances cannot
        // overflow.
        const int64_t dt = int64_t{player.tokens} - s.last.tokens;
        const int64_t dc = int64_t{player.chips} - s.last.chips;
        const int64_t dk = int64_t{player.cards} - s.last.cards;
        if (dt > 0 || dc > 0 || dk > 0) ++s.credits;
        // Losses add nothing. Tokens going from 10 to 15 while chips go from 8 to 6 count as one
        // credit, with 5 credited tokens and 0 credited chips.
        s.creditedTokens += std::max<int64_t>(dt, 0);
        s.creditedChips += std::max<int64_t>(dc, 0);
        s.creditedCards += std::max<int64_t>(dk, 0);
    }
    s.seen = true;
    // The baseline is the player's side as seen at this write, so a change made without a call
    // here shows up in the next call's difference.
    s.last = player;
}

// The first draw under a name copies the weights and fixes the number of outcomes. Weights passed
// later under that name are ignored, so a name must stand for one unchanging table.
void ServerAudit::RecordDraw(std::string_view table, std::span<const int32_t> weights, int32_t outcome) {
    auto it = S().tables.find(table);
    if (it == S().tables.end()) {
        Table t;
        t.weights.assign(weights.begin(), weights.end());
        t.counts.assign(weights.size(), 0);
        it = S().tables.emplace(std::string(table), std::move(t)).first;
    }
    Table& t = it->second;
    // GetResult's -1 lands here, as does an index beyond the size recorded at the first draw.
    if (outcome < 0 || static_cast<size_t>(outcome) >= t.counts.size()) {
        ++t.misses;
        return;
    }
    ++t.counts[static_cast<size_t>(outcome)];
}

void ServerAudit::RecordPrize(std::string_view source, int64_t tokens, int64_t chips, int64_t energy) {
    auto it = S().prizes.find(source);
    if (it == S().prizes.end()) it = S().prizes.emplace(std::string(source), Prize{}).first;
    // Counts each call, including answers that carried no amounts.
    ++it->second.answers;
    it->second.tokens += tokens;
    it->second.chips += chips;
    it->second.energy += energy;
}

nlohmann::json ServerAudit::Dump() {
    const State& s = S();
    nlohmann::json j;
    j["tokens"] = ShadowServerData::Token();
    j["chips"] = ShadowServerData::Coin();
    j["cards"] = ShadowServerData::AmazonCard();
    j["cardsInScene"] = ShadowServerData::AmazonCardInScene();
    j["energy"] = ShadowServerData::Physical();
    j["loginDay"] = ShadowServerData::LoginDay();
    // Asking for the seed creates the generator if nothing has been drawn yet, but takes no draw
    // from it.
    j["seed"] = RandomHelper::GetRandomSeed();
    j["chipLimit"] = ServerUtils::GetCoinLimit();
    j["cardLimit"] = ServerUtils::GetAmazonLimit();
    nlohmann::json draws = nlohmann::json::object();
    for (const auto& [name, t] : s.tables) draws[name] = {{"weights", t.weights}, {"counts", t.counts}, {"misses", t.misses}};
    j["draws"] = std::move(draws);
    nlohmann::json prizes = nlohmann::json::object();
    for (const auto& [name, p] : s.prizes)
        prizes[name] = {{"answers", p.answers}, {"tokens", p.tokens}, {"chips", p.chips}, {"energy", p.energy}};
    j["prizes"] = std::move(prizes);
    j["audit"] = {{"writes", s.writes},
                  {"credits", s.credits},
                  {"creditedTokens", s.creditedTokens},
                  {"creditedChips", s.creditedChips},
                  {"creditedCards", s.creditedCards},
                  {"mismatches", s.mismatches},
                  {"negatives", s.negatives},
                  {"capBreaches", s.capBreaches},
                  {"violations", s.violations}};
    return j;
}

void ServerAudit::InstallDump() {
    // The provider captures nothing and runs Dump when it is asked, so the section shows the
    // figures of that moment.
    AutomationDriver::AddDumpProvider(kDumpSection, [](World&) { return Dump(); });
}

void ServerAudit::ResetForTests() {
    // The provider goes as well as the figures; a test that still wants the section has to call
    // InstallDump again.
    AutomationDriver::RemoveDumpProvider(kDumpSection);
    S() = State{};
}

}  // namespace tumbla::ShadowServer
