/*
 * Writes the server's current odds out as the rich text of the probability page. InstallDoor gives
 * the info panel a door object; each request for text takes the odds of that moment and passes
 * them to Text, which puts the day's limits first and then one Section per draw. Section lays out
 * the lines and leaves the wording of a prize to the function it is given: wheel and slots look
 * names up by outcome index, the two 777 draws build them from amounts, and the collector draws
 * read item templates.
 */
#include "game/account/LiveOdds.h"

#include <array>
#include <memory>

#include <fmt/format.h>

#include "engine/core/Template.h"
#include "game/localserver/ServerOdds.h"
#include "game/ui/UIInfoPanel.h"
#include "game/ui/UiTextFor.h"

namespace tumbla::LiveOdds {
namespace {

using ShadowServer::OddsOutcome;
using ShadowServer::OddsTable;

constexpr const char* kHeading = "<color=#F5C542>";
constexpr const char* kEnd = "</color>";

struct Name {
    int32_t key;
    const char* english;
};

// The position in the array is the outcome number: outcome 3 reads "30 tokens" with text key 7613.
// Entries must therefore stay in the order of the server's outcomes, or prizes get the wrong
// names.
constexpr std::array<Name, 8> kWheelNames = {{{7610, "$777 jackpot"},
                                              {7611, "Saved tokens"},
                                              {7612, "Free time"},
                                              {7613, "30 tokens"},
                                              {7614, "10 tokens"},
                                              {7615, "$0.10"},
                                              {7616, "Drift bottle"},
                                              {7617, "No prize"}}};
constexpr std::array<Name, 7> kSlotsNames = {{{7618, "Green 777"},
                                              {7619, "Golden 777"},
                                              {7620, "75 tokens"},
                                              {7621, "$0.50"},
                                              {7622, "Gift card"},
                                              {7623, "Purple 777"},
                                              {7624, "No prize"}}};

template <size_t N>
std::string NameOf(const std::array<Name, N>& names, int32_t outcome) {
    // An outcome outside the table is shown as its bare number, so 9 on the eight-name wheel reads
    // "9" instead of indexing past the end.
    if (outcome < 0 || outcome >= static_cast<int32_t>(N)) return std::to_string(outcome);
    const Name& n = names[static_cast<size_t>(outcome)];
    return UiTextFor(n.key, n.english);
}

// The amount is in cents: 1234 gives "$12.34", and the two-digit padding makes 5 read "$0.05".
std::string Dollars(int32_t chips) { return fmt::format("${}.{:02}", chips / 100, chips % 100); }

// Tokens take precedence when an outcome carries both amounts. With neither, the name is empty and
// the line shows just the chance.
std::string PrizeOf(const OddsOutcome& o) {
    if (o.tokens > 0) return fmt::format(fmt::runtime(UiTextFor(7625, "{0} tokens")), o.tokens);
    if (o.chips > 0) return Dollars(o.chips);
    return {};
}

// The score a board item of this family and tier credits, from its template.
std::string ItemWorth(bool token, int32_t tier) {
    // Tiers count from 0 in the paths but from 1 for the player: tier 0 loads "Token0" or "Coin0",
    // while the fallback text below calls it "Tier 1".
    const std::string path = token ? "common/token/Token" + std::to_string(tier) : "common/coin/Coin" + std::to_string(tier);
    const auto tmpl = Resources::LoadTemplate(path);
    if (tmpl) {
        for (const ComponentTemplate& c : tmpl->components) {
            if (c.type != "DropWiget") continue;
            auto it = c.fields.find("score");
            // Leaves the component loop, so a template whose first DropWiget has no numeric score
            // falls through to the tier label.
            if (it == c.fields.end() || !it->is_number()) break;
            const double score = it->get<double>();
            if (token) return fmt::format(fmt::runtime(UiTextFor(7625, "{0} tokens")), static_cast<int64_t>(score));
            // The score is in dollars. The cast cuts off decimals, so the added half rounds to the
            // nearest cent: 0.29 times 100 comes out just below 29 in binary and would otherwise
            // print "$0.28".
            return Dollars(static_cast<int32_t>(score * 100.0 + 0.5));
        }
    }
    return fmt::format(fmt::runtime(UiTextFor(7626, "Tier {0}")), tier + 1);
}

template <class NameFn>
void Section(std::string& out, int32_t titleKey, const char* title, const OddsTable& table, NameFn name) {
    out += kHeading + UiTextFor(titleKey, title) + kEnd + "\n";
    // An empty draw still gets its heading and a sentence, so the page keeps the same sections in
    // every state.
    if (table.outcomes.empty()) {
        out += "  " + UiTextFor(7627, "Nothing can be won here now.") + "\n";
        return;
    }
    for (const OddsOutcome& o : table.outcomes) {
        out += "  " + name(o) + "  " + Percent(o.chance);
        if (table.fixed) out += "  (" + UiTextFor(7607, "fixed result") + ")";
        out += "\n";
    }
}

class ServerOddsDoor : public InfoOddsDoor {
public:
    std::string OddsText() override { return Text(ShadowServer::ServerOdds::Now()); }
};

}  // namespace

std::string Percent(double chance) {
    // The order of the tests matters: 0.0005 reads "<0.1%" rather than a misleading "0.0%", while
    // an exact 0 skips that test and does read "0.0%". 0.125 gives "12.5%".
    if (chance >= 1.0) return "100%";
    if (chance > 0.0 && chance < 0.001) return "<0.1%";
    return fmt::format("{:.1f}%", chance * 100.0);
}

std::string Text(const ShadowServer::ServerOdds& odds) {
    std::string out;
    // The pattern comes from a text lookup at run time, so fmt::runtime is needed in place of
    // fmt's compile-time check. Replacement texts must keep to placeholders {0} to {3}; a higher
    // index makes fmt throw.
    out += fmt::format(fmt::runtime(UiTextFor(7608, "Today's limits: dollars {0} of {1}, gift cards {2} of {3}")),
                       Dollars(odds.chips), Dollars(odds.coinLimit), odds.cards, odds.cardLimit) +
           "\n";
    if (odds.limited) out += UiTextFor(7609, "Above the dollar limit: dollar prizes are paid in tokens.") + "\n";
    // Reaching the limit is enough: 3 of 3 cards shows the line, and so does a limit of 0 with no
    // cards given out.
    if (odds.cards >= odds.cardLimit) out += UiTextFor(7628, "At the gift card limit: no gift cards today.") + "\n";
    out += "\n";
    Section(out, 7601, "Roulette, next spin", odds.wheel,
            [](const OddsOutcome& o) { return NameOf(kWheelNames, o.outcome); });
    Section(out, 7602, "Slot machine, next spin", odds.slots,
            [](const OddsOutcome& o) { return NameOf(kSlotsNames, o.outcome); });
    Section(out, 7603, "Golden 777 pays", odds.golden, [](const OddsOutcome& o) { return PrizeOf(o); });
    Section(out, 7604, "Purple 777 pays", odds.purple, [](const OddsOutcome& o) { return PrizeOf(o); });
    Section(out, 7605, "A token through a collector becomes", odds.tokenTiers,
            [](const OddsOutcome& o) { return ItemWorth(true, o.outcome); });
    Section(out, 7606, "A coin through a collector becomes", odds.coinTiers,
            [](const OddsOutcome& o) { return ItemWorth(false, o.outcome); });
    return out;
}

void InstallDoor() { InfoOddsDoor::Install(std::make_unique<ServerOddsDoor>()); }

}  // namespace tumbla::LiveOdds
