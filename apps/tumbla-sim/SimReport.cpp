/*
 * Turns the finished players' results into one JSON report, and that report into a self-contained
 * HTML page. BuildReport groups the players by style, has StyleReport work out the figures of each
 * group, then pools the draws and audit counters of the whole run, since those are judged
 * together. RenderHtml reads nothing but the JSON, so the key names and the null for "no value"
 * are the contract between the two halves: a key renamed in one must be renamed in the other.
 * Ratios and spreads with nothing behind them travel as null and end up as a dash in the tables or
 * a skipped point in the charts.
 */
#include "SimReport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include <fmt/format.h>

#include "SimStats.h"

namespace tumbla::sim {
namespace {

// Gives null for an empty list, because the percentiles are dereferenced straight away and need at
// least one value. Readers therefore have to test is_object() before they take "median" or its
// neighbours.
nlohmann::json Spread(const std::vector<double>& v) {
    if (v.empty()) return nullptr;
    return {{"p10", *Percentile(v, 0.1)}, {"median", *Percentile(v, 0.5)}, {"p90", *Percentile(v, 0.9)}};
}

// Picks the balance a cash rule is measured against by the rule's name. A name other than "tokens"
// or "dollars" falls through to the gift cards, so a rule on a new currency needs its own line
// here.
double Balance(const Sample& s, const std::string& rule) {
    if (rule == "tokens") return static_cast<double>(s.tokens);
    if (rule == "dollars") return s.dollars;
    return static_cast<double>(s.cards);
}

// Works out the figures of one style from pointers to its players. Totals are summed over the
// group first and divided afterwards, so a ratio such as tokens per drop weighs a busy player more
// than an idle one; the spreads give each entry in their list the same weight instead.
nlohmann::json StyleReport(const RunInfo& info, const std::vector<const PlayerResult*>& ps) {
    nlohmann::json j;
    j["players"] = ps.size();

    // Balances at the end of each day.
    nlohmann::json days = nlohmann::json::array();
    // Runs over the planned days, not the days played. A player with fewer day ends drops out of
    // the later days, and a day nobody reached still gets its entry, with null spreads that the
    // chart skips.
    for (int d = 0; d < info.days; ++d) {
        std::vector<double> tokens, dollars, cards;
        for (const PlayerResult* p : ps)
            if (static_cast<size_t>(d) < p->dayEnds.size()) {
                tokens.push_back(static_cast<double>(p->dayEnds[d].tokens));
                dollars.push_back(p->dayEnds[d].dollars);
                cards.push_back(static_cast<double>(p->dayEnds[d].cards));
            }
        days.push_back({{"day", d + 1}, {"tokens", Spread(tokens)}, {"dollars", Spread(dollars)}, {"cards", Spread(cards)}});
    }
    j["balancesByDay"] = std::move(days);

    // Time to each cash rule: the first session that ends at or past the threshold.
    nlohmann::json rules = nlohmann::json::object();
    for (const CashRule& rule : info.rules) {
        // A player lands in one list at most: reached when some session ended at the threshold,
        // projected when none did but the last balance is above 0. A player with no samples, or
        // with nothing earned, is in neither, so the two counts need not add up to the players.
        std::vector<double> reached, projected;
        for (const PlayerResult* p : ps) {
            bool hit = false;
            for (const Sample& s : p->samples)
                if (Balance(s, rule.name) >= rule.threshold) {
                    // Hours become fractional days: a session that ends 36 hours in counts as 1.5.
                    // The break keeps the first hit, so a balance that falls again later does not
                    // undo it.
                    reached.push_back(s.hours / 24.0);
                    hit = true;
                    break;
                }
            if (!hit && !p->samples.empty()) {
                // The closing balance spread evenly over the days played, with at least one day to
                // divide by. With 300 tokens after 3 days the rate is 100 a day, and a threshold
                // of 1000 is projected at 10 days, counted from the start of the run and not from
                // its end.
                const double rate = Balance(p->samples.back(), rule.name) / std::max(1.0, static_cast<double>(p->dayEnds.size()));
                if (rate > 0) projected.push_back(rule.threshold / rate);
            }
        }
        // A cap of 0 or less counts as no cap. With a threshold of 1000, a cap of 1000 still
        // leaves the rule reachable, while a cap of 999 does not.
        rules[rule.name] = {{"threshold", rule.threshold},
                            {"reachable", rule.cap <= 0 || rule.cap >= rule.threshold},
                            {"reachedBy", reached.size()},
                            {"daysToReach", Spread(reached)},
                            {"projectedDaysAtTheRunsRate", Spread(projected)}};
    }
    j["timeToCashRule"] = std::move(rules);

    // Returns.
    double drops = 0, tokens = 0, dollars = 0, playerDays = 0, sessions = 0;
    std::vector<double> videoTokens, videoDollars;
    std::map<std::string, std::array<double, 3>> prizes;  // tokens, coins, energy
    double creditedTokens = 0, creditedDollars = 0, gameSeconds = 0, wallSeconds = 0;
    double lostBySides = 0, lostSwept = 0, crazyNights = 0;
    std::vector<double> lostPerDay;  // one value per player and day
    std::map<std::string, std::array<double, 3>> tools;  // free, video, refused
    for (const PlayerResult* p : ps) {
        lostBySides += static_cast<double>(p->lostBySides);
        lostSwept += static_cast<double>(p->lostSwept);
        crazyNights += static_cast<double>(p->crazyNights);
        // The samples count losses from the start of the run, so a day's own loss is the
        // difference from the day before. Day ends of 5, 12 and 12 give 5, 7 and 0. The counter
        // has to restart for each player.
        int64_t before = 0;
        for (const Sample& d : p->dayEnds) {
            lostPerDay.push_back(static_cast<double>(d.lostBySides - before));
            before = d.lostBySides;
        }
        for (const auto& [tool, v] : p->tools.items()) {
            // The map's operator[] creates a missing array filled with zeros, so the first
            // addition for a tool starts from 0. The prizes below rely on the same thing. The
            // index order is free, video, refused, and the toolUses loop reads it back by
            // position.
            auto& a = tools[tool];
            a[0] += v.value("free", 0.0);
            a[1] += v.value("video", 0.0);
            a[2] += v.value("refused", 0.0);
        }
        drops += static_cast<double>(p->drops);
        sessions += static_cast<double>(p->sessions);
        playerDays += static_cast<double>(p->dayEnds.size());
        if (!p->samples.empty()) {
            tokens += static_cast<double>(p->samples.back().tokens);
            dollars += p->samples.back().dollars;
        }
        for (const VideoReturn& v : p->videos) {
            videoTokens.push_back(static_cast<double>(v.tokens));
            videoDollars.push_back(v.dollars);
        }
        for (const auto& [src, v] : p->prizes.items()) {
            auto& a = prizes[src];
            // The slots are tokens, coins and energy, in that order; the awards and shares below
            // read them by position.
            a[0] += v.value("tokens", 0.0);
            a[1] += v.value("chips", 0.0);  // coin items, not hundredths
            a[2] += v.value("energy", 0.0);
        }
        creditedTokens += p->audit.value("creditedTokens", 0.0);
        // The audit counts this credit in hundredths, so 250 becomes 2.5 dollars. The "chips" of a
        // prize, just above, are whole coin items and must not be divided.
        creditedDollars += p->audit.value("creditedChips", 0.0) / 100.0;
        gameSeconds += p->gameSeconds;
        wallSeconds += p->wallSeconds;
    }
    // Null instead of a division by 0, so that a run without drops, days or wall time gives a dash
    // on the page rather than an infinity or a NaN.
    auto per = [](double a, double b) { return b > 0 ? nlohmann::json(a / b) : nlohmann::json(nullptr); };
    // The per-drop and per-day money figures use closing balances, not credits. Dividing by
    // playerDays, the day ends summed over the group, makes them averages per player and day: 2
    // players with 3 day ends each divide by 6.
    j["returns"] = {{"drops", drops},
                    {"sessions", sessions},
                    {"tokensPerDrop", per(tokens, drops)},
                    {"dollarsPerDrop", per(dollars, drops)},
                    {"tokensPerDay", per(tokens, playerDays)},
                    {"dollarsPerDay", per(dollars, playerDays)},
                    {"dropsPerDay", per(drops, playerDays)},
                    {"videos", videoTokens.size()},
                    {"tokensPerVideo", Spread(videoTokens)},
                    {"dollarsPerVideo", Spread(videoDollars)}};

    // What the server's answers awarded, by source. Bonus prizes are tokens
    // and coins the board then showers onto the table, so they reach the
    // balances through the front edge like every other item: the awards
    // are counted here, the credits (all sources together) beside them.
    //
    // The shares: of the tokens and coins awarded, and of the energy
    // awarded (which becomes drops), each source's part. The front edge's
    // own part of the credited tokens is what the credits hold beyond every
    // prize's tokens: the drops the player paid for with energy, pushed
    // over. That split assumes each prize token was credited in the run;
    // prize items still on the table or lost by the sides make it lean
    // towards the prizes.
    double awardedTokens = 0, awardedCoins = 0, awardedEnergy = 0;
    // These totals must be complete before the sources are written, because each source's share is
    // divided by them.
    for (const auto& [src, a] : prizes) {
        awardedTokens += a[0];
        awardedCoins += a[1];
        awardedEnergy += a[2];
    }
    nlohmann::json sources = nlohmann::json::object();
    for (const auto& [src, a] : prizes)
        sources[src] = {{"answers", 0}, {"tokens", a[0]}, {"coins", a[1]}, {"energy", a[2]},
                        {"tokensPerPlayerDay", per(a[0], playerDays)}, {"shareOfAwardedTokens", per(a[0], awardedTokens)},
                        {"shareOfAwardedCoins", per(a[1], awardedCoins)}, {"shareOfAwardedEnergy", per(a[2], awardedEnergy)}};
    // The answer counts are added in a second pass, as the prizes array has no slot for them. Each
    // source met here already has its entry with "answers" at 0, since the prizes map was filled
    // from the same players.
    for (const PlayerResult* p : ps)
        for (const auto& [src, v] : p->prizes.items())
            sources[src]["answers"] = sources[src]["answers"].get<int64_t>() + v.value("answers", int64_t{0});
    // Prize tokens beyond the credits (a shower still on the table) leave the
    // drops no part: the shares are then of what was awarded.
    const double frontEdgeOwn = std::max(0.0, creditedTokens - awardedTokens);
    const double shareBase = frontEdgeOwn + awardedTokens;
    nlohmann::json tokenShares = nlohmann::json::object();
    tokenShares["frontEdge"] = per(frontEdgeOwn, shareBase);
    // Sources that gave coins or energy but no tokens are left out here; they still appear in
    // awardedBySource.
    for (const auto& [src, a] : prizes)
        if (a[0] > 0) tokenShares[src] = per(a[0], shareBase);
    j["credits"] = {{"tokens", creditedTokens},
                    {"dollars", creditedDollars},
                    {"awardedBySource", std::move(sources)},
                    {"awarded", {{"tokens", awardedTokens}, {"coins", awardedCoins}, {"energy", awardedEnergy}}},
                    {"frontEdgeOwnTokens", frontEdgeOwn},
                    {"shareOfCreditedTokens", std::move(tokenShares)},
                    {"meaning",
                     "Every balance credit of tokens and coins happens at the front edge (the offline dollar aside): prizes "
                     "are showered onto the table as items. awardedBySource is what each source's answers handed out, in "
                     "its own unit; shareOfCreditedTokens splits the credited tokens into each prize source's tokens and "
                     "the rest (frontEdge: the player's own drops pushed over), as if every prize token had been credited "
                     "within the run (when the prizes exceed the credits, the shares are of the prizes). Energy sources buy drops, so their part shows in shareOfAwardedEnergy. luckyEnergy "
                     "counts crazy nights; their prizes come through the slots they grant."}};

    // bySidesPerPlayerDay is the mean over the group's days, while bySidesPerDay is the spread of
    // the single days collected in lostPerDay, which shows whether a few bad days make up that
    // mean.
    nlohmann::json lost = {{"bySides", lostBySides},
                           {"swept", lostSwept},
                           {"bySidesPerDrop", per(lostBySides, drops)},
                           {"sweptPerDrop", per(lostSwept, drops)},
                           {"bySidesPerPlayerDay", per(lostBySides, playerDays)},
                           {"bySidesPerDay", Spread(lostPerDay)}};
    j["lostItems"] = std::move(lost);

    nlohmann::json toolUses = nlohmann::json::object();
    // Refused requests are reported but do not count as uses, so 3 free, 2 by video and 4 refused
    // over 5 player-days give 1 use per player-day.
    for (const auto& [tool, a] : tools)
        toolUses[tool] = {{"free", a[0]}, {"video", a[1]}, {"refused", a[2]}, {"usesPerPlayerDay", per(a[0] + a[1], playerDays)}};
    j["tools"] = std::move(toolUses);
    j["crazyNights"] = {{"started", crazyNights}, {"perPlayerDay", per(crazyNights, playerDays)}};

    // The wall time is the sum over the players' processes, not the elapsed time of the run, so
    // the speeds hold per process however many jobs ran side by side. For 2 player-days with 3600
    // s of game time in 600 s of wall time, active play ran at 6 times and the calendar at 172800
    // / 600 = 288 times.
    j["speed"] = {{"gameSeconds", gameSeconds},
                  {"wallSeconds", wallSeconds},
                  {"activePlaySpeedup", per(gameSeconds, wallSeconds)},
                  {"calendarSpeedupPerCore", per(playerDays * 86400.0, wallSeconds)},
                  {"wallSecondsPerPlayerDay", per(wallSeconds, playerDays)}};
    return j;
}

}  // namespace

// Builds the whole report in one pass over finished results. The order matters towards the end:
// the failures gather table mismatches, the players' own failed checks and the failed fits, and
// the overall verdict is taken from that list after the last of them is in.
nlohmann::json BuildReport(const RunInfo& info, const std::vector<PlayerResult>& players) {
    nlohmann::json r;
    r["run"] = {{"players", info.players}, {"days", info.days}, {"jobs", info.jobs}, {"short", info.shortRun},
                {"alpha", info.alpha}, {"wallSeconds", info.wallSeconds}};
    // Starts as an array so that a run without cash rules reports an empty list and not null.
    nlohmann::json rules = nlohmann::json::array();
    for (const CashRule& c : info.rules) rules.push_back({{"name", c.name}, {"threshold", c.threshold}});
    r["run"]["cashRules"] = std::move(rules);

    // Enough to replay any player: its seed, and the server seed of each session.
    nlohmann::json who = nlohmann::json::array();
    for (const PlayerResult& p : players)
        who.push_back({{"index", p.index}, {"style", p.style}, {"seed", p.seed}, {"serverSeeds", p.serverSeeds}});
    r["players"] = std::move(who);

    // Holds pointers into the caller's vector, so the loop must bind each player by reference: a
    // copy would die at the end of its pass and leave the pointer dangling. The sorted map also
    // gives the styles a fixed order from run to run.
    std::map<std::string, std::vector<const PlayerResult*>> byStyle;
    for (const PlayerResult& p : players) byStyle[p.style].push_back(&p);
    // Set even when there are no players, because RenderHtml reads a const report, and the const
    // operator[] requires the key to exist.
    r["styles"] = nlohmann::json::object();
    for (const auto& [name, ps] : byStyle) r["styles"][name] = StyleReport(info, ps);

    // Draws over every player and style: the tables do not depend on the style.
    std::map<std::string, std::pair<std::vector<int32_t>, std::vector<int64_t>>> tables;
    std::vector<std::string> failures;
    for (const PlayerResult& p : players) {
        for (const auto& [name, t] : p.draws.items()) {
            // The first player to bring a table sets its weights and the number of outcomes; the
            // others add their counts on top. Counts drawn under different weights cannot share
            // one chi-square test, so a player whose weights differ is reported as a failure and
            // left out of that table's sum.
            auto& [w, c] = tables[name];
            const auto weights = t["weights"].get<std::vector<int32_t>>();
            const auto counts = t["counts"].get<std::vector<int64_t>>();
            if (w.empty()) {
                w = weights;
                c.assign(counts.size(), 0);
            } else if (w != weights) {
                failures.push_back("table " + name + " has different weights in different players");
                continue;
            }
            for (size_t i = 0; i < counts.size() && i < c.size(); ++i) c[i] += counts[i];
        }
        failures.insert(failures.end(), p.failures.begin(), p.failures.end());
    }
    nlohmann::json draws = nlohmann::json::object();
    for (const auto& [name, wc] : tables) {
        // The fit is made on the pooled counts, so it has far more draws to judge by than a single
        // player would give. info.alpha is handed to Passes as the level to judge at.
        const FitResult fit = FitWeights(wc.first, wc.second);
        const bool pass = fit.Passes(info.alpha);
        draws[name] = {{"weights", wc.first}, {"counts", wc.second}, {"draws", fit.draws}, {"chiSquare", fit.statistic},
                       {"degrees", fit.degrees}, {"p", fit.p}, {"enoughData", fit.enoughData},
                       {"impossibleSeen", fit.impossibleSeen}, {"pass", pass}};
        // A drawn outcome of weight 0 gets a message of its own, since it needs no statistics to
        // be wrong; other failures carry the statistic, the degrees of freedom and p so that the
        // text can stand alone in the list.
        if (!pass)
            failures.push_back(fit.impossibleSeen ? "table " + name + ": an outcome of weight 0 was drawn"
                                                  : fmt::format("table {0}: chi-square {1:.2f} on {2} df, p = {3:.3g}",
                                                                name, fit.statistic, fit.degrees, fit.p));
    }
    r["draws"] = std::move(draws);

    // Must start as an object: value() throws on a null JSON value, and the first counter is
    // looked up before there is one. Counters are summed by name, so one that a player lacks just
    // adds nothing.
    nlohmann::json audit = nlohmann::json::object();
    for (const PlayerResult& p : players)
        for (const auto& [k, v] : p.audit.items()) audit[k] = audit.value(k, int64_t{0}) + v.get<int64_t>();
    r["checks"] = {{"pass", failures.empty()}, {"failures", failures}, {"serverAudit", audit}};
    return r;
}

namespace {

// Makes text fit for HTML and SVG content and for double-quoted attributes. It goes through the
// input once and writes to a new string, so the ampersands it adds are not escaped again, and the
// bytes of multi-byte UTF-8 characters pass through unchanged.
std::string Esc(const std::string& s) {
    std::string o;
    for (char c : s) {
        switch (c) {
            case '<': o += "&lt;"; break;
            case '>': o += "&gt;"; break;
            case '&': o += "&amp;"; break;
            case '"': o += "&quot;"; break;
            default: o += c;
        }
    }
    return o;
}

// Shows a dash for whatever is not a number, which is how the nulls from per() reach the page. The
// digits are passed to fmt as a nested precision field.
std::string Num(const nlohmann::json& v, int digits = 2) {
    if (!v.is_number()) return "–";
    return fmt::format("{0:.{1}f}", v.get<double>(), digits);
}

// BalanceChart picks from these with k % 6, so the 6 has to change along with the length of the
// list. A seventh style shares the first one's colour.
const char* const kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b"};

// A line chart of the median (with the 10th–90th band) of `field` per day, one line per style.
std::string BalanceChart(const nlohmann::json& styles, const std::string& field, const std::string& title) {
    const double w = 560, h = 240, left = 60, bottom = 30, top = 24, right = 110;
    // The scale comes from the 90th percentile, the top edge of the band, over all styles, so that
    // they share one axis and nothing is drawn above it. The fallback to 1 keeps Y from dividing
    // by 0 when the balances are 0 or missing.
    double maxY = 0;
    int maxDay = 1;
    for (const auto& [name, s] : styles.items())
        for (const auto& d : s["balancesByDay"]) {
            maxDay = std::max(maxDay, d["day"].get<int>());
            if (d[field].is_object()) maxY = std::max(maxY, d[field]["p90"].get<double>());
        }
    if (maxY <= 0) maxY = 1;
    // X spreads the days over the 390 pixels between the margins; a lone day would divide by 0 and
    // is put in the middle, at 60 + 195 = 255. Y is turned over because SVG counts downwards: 0
    // lies on the axis at 210 and maxY at 24.
    auto X = [&](double day) { return left + (maxDay <= 1 ? 0.5 : (day - 1) / (maxDay - 1)) * (w - left - right); };
    auto Y = [&](double v) { return h - bottom - v / maxY * (h - bottom - top); };
    std::string svg = fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" width="{0}" height="{1}" font-family="sans-serif" font-size="11">)", w, h);
    svg += fmt::format(R"(<text x="{0}" y="15" font-size="13">{1}</text>)", left, Esc(title));
    svg += fmt::format(R"(<line x1="{0}" y1="{1}" x2="{2}" y2="{1}" stroke="#444"/><line x1="{0}" y1="{3}" x2="{0}" y2="{1}" stroke="#444"/>)",
                       left, h - bottom, w - right, top);
    // Five labels at the quarters of the scale, so a maximum of 200 gives 0, 50, 100, 150 and 200.
    // The 4 pixels added to y bring the text, which is placed by its baseline, level with its
    // value.
    for (int i = 0; i <= 4; ++i) {
        const double v = maxY * i / 4;
        svg += fmt::format(R"(<text x="{0}" y="{1}" text-anchor="end">{2}</text>)", left - 4, Y(v) + 4, fmt::format("{0:.4g}", v));
    }
    for (int d = 1; d <= maxDay; ++d) svg += fmt::format(R"(<text x="{0}" y="{1}" text-anchor="middle">day {2}</text>)", X(d), h - 12, d);
    int k = 0;
    for (const auto& [name, s] : styles.items()) {
        const char* colour = kColours[k % 6];
        std::string band, line;
        std::vector<std::pair<double, double>> lo, hi;
        for (const auto& d : s["balancesByDay"]) {
            // Days with no player have null instead of a spread. They are skipped, and the line
            // runs straight on to the next day that has one.
            if (!d[field].is_object()) continue;
            const double day = d["day"].get<double>();
            line += fmt::format("{0}{1:.1f},{2:.1f}", line.empty() ? "" : " ", X(day), Y(d[field]["median"].get<double>()));
            lo.emplace_back(X(day), Y(d[field]["p10"].get<double>()));
            hi.emplace_back(X(day), Y(d[field]["p90"].get<double>()));
        }
        // The band is a single closed polygon: out along the 90th percentile from left to right,
        // then back along the 10th from right to left. Appending the lower edge in its forward
        // order would make the outline cross itself.
        for (const auto& p : hi) band += fmt::format("{0:.1f},{1:.1f} ", p.first, p.second);
        for (auto it = lo.rbegin(); it != lo.rend(); ++it) band += fmt::format("{0:.1f},{1:.1f} ", it->first, it->second);
        svg += fmt::format(R"(<polygon points="{0}" fill="{1}" fill-opacity="0.15"/>)", band, colour);
        svg += fmt::format(R"(<polyline points="{0}" fill="none" stroke="{1}" stroke-width="2"/>)", line, colour);
        // The legend stands in the right margin, one row of 14 pixels per style. The charts go
        // through the same styles object, so a style keeps its colour and row in each of them.
        svg += fmt::format(R"(<text x="{0}" y="{1}" fill="{2}">{3}</text>)", w - right + 8, top + 14 * (k + 1), colour, Esc(name));
        ++k;
    }
    return svg + "</svg>";
}

// Horizontal bars of what each source awarded (`field`), scaled to the largest.
std::string AwardBars(const nlohmann::json& bySource, const char* field) {
    const double w = 560, row = 20, left = 130;
    double top = 0;
    for (const auto& [src, v] : bySource.items()) top = std::max(top, v.value(field, 0.0));
    std::string rows;
    int i = 0;
    for (const auto& [src, v] : bySource.items()) {
        // When no source awarded this unit the largest value is 0; the bars then get no width
        // instead of a division by 0.
        const double x = top > 0 ? v.value(field, 0.0) / top : 0.0;
        rows += fmt::format(R"(<text x="{0}" y="{1}" text-anchor="end">{2}</text><rect x="{3}" y="{4}" width="{5:.1f}" height="14" fill="#1f77b4"/><text x="{6:.1f}" y="{1}">{7:.0f}</text>)",
                            left - 6, 14 + i * row, Esc(src), left, 3 + i * row, x * (w - left - 70), left + x * (w - left - 70) + 4,
                            v.value(field, 0.0));
        ++i;
    }
    // The height follows the number of rows, so three sources make 66 pixels and an empty list
    // leaves just the 6 of padding.
    return fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" width="{0}" height="{1}" font-family="sans-serif" font-size="11">{2}</svg>)",
                       w, i * row + 6, rows);
}

}  // namespace

// Builds the page from a report as BuildReport leaves it, or the same JSON read back. Most keys
// are read with the const operator[], which requires them to exist; value() with a default is used
// where a key may be absent.
std::string RenderHtml(const nlohmann::json& r) {
    // Joined as a plain string and not passed through fmt::format, which would take the braces of
    // the style rules for replacement fields.
    std::string h = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>Economy simulation</title>
<style>body{font-family:sans-serif;margin:24px;max-width:1000px}table{border-collapse:collapse;margin:8px 0}td,th{border:1px solid #ccc;padding:3px 8px;text-align:right}th{background:#f3f3f3}.fail{color:#c00;font-weight:bold}.pass{color:#080;font-weight:bold}</style></head><body>)";
    const bool pass = r["checks"]["pass"].get<bool>();
    h += fmt::format("<h1>Economy simulation</h1><p>{0} players, {1} days per player, {2} jobs{3}; {4:.0f} s wall. Checks: <span class=\"{5}\">{6}</span></p>",
                     r["run"]["players"].get<int>(), r["run"]["days"].get<int>(), r["run"]["jobs"].get<int>(),
                     r["run"]["short"].get<bool>() ? ", short sessions" : "", r["run"]["wallSeconds"].get<double>(),
                     pass ? "pass" : "fail", pass ? "all passed" : "FAILED");
    // BuildReport sets neither of these two keys, so a report counts as complete unless its caller
    // has added "complete": false to the run section.
    if (!r["run"].value("complete", true))
        h += fmt::format("<p class=\"fail\">Partial report: {0} players finished so far.</p>", r["run"].value("playersFinished", 0));
    if (!pass) {
        h += "<ul>";
        for (const auto& f : r["checks"]["failures"]) h += "<li class=\"fail\">" + Esc(f.get<std::string>()) + "</li>";
        h += "</ul>";
    }
    const nlohmann::json& styles = r["styles"];
    h += "<h2>Balances at the end of each day (median, band 10th–90th percentile)</h2>";
    h += BalanceChart(styles, "tokens", "tokens") + BalanceChart(styles, "dollars", "dollars") + BalanceChart(styles, "cards", "gift cards");

    for (const auto& [name, s] : styles.items()) {
        h += "<h2>Style " + Esc(name) + fmt::format(" ({0} players)</h2>", s["players"].get<int>());
        const nlohmann::json& ret = s["returns"];
        h += "<table><tr><th>drops</th><th>drops/day</th><th>tokens/drop</th><th>dollars/drop</th><th>tokens/day</th><th>dollars/day</th><th>videos</th><th>tokens/video (median)</th><th>dollars/video (median)</th></tr>";
        // The two video spreads are null when no video was watched, and looking up "median" in a
        // null value throws, hence the is_object() tests here and on the other spreads below.
        h += fmt::format("<tr><td>{0}</td><td>{1}</td><td>{2}</td><td>{3}</td><td>{4}</td><td>{5}</td><td>{6}</td><td>{7}</td><td>{8}</td></tr></table>",
                         Num(ret["drops"], 0), Num(ret["dropsPerDay"], 1), Num(ret["tokensPerDrop"], 3), Num(ret["dollarsPerDrop"], 4),
                         Num(ret["tokensPerDay"], 1), Num(ret["dollarsPerDay"], 2), ret["videos"].get<int>(),
                         ret["tokensPerVideo"].is_object() ? Num(ret["tokensPerVideo"]["median"], 1) : "–",
                         ret["dollarsPerVideo"].is_object() ? Num(ret["dollarsPerVideo"]["median"], 2) : "–");
        h += "<h3>Time to each cash rule (days)</h3><table><tr><th>rule</th><th>threshold</th><th>reached by</th><th>p10</th><th>median</th><th>p90</th><th>projected median at this rate</th><th>reachable</th></tr>";
        // The p10, median and p90 cover just the players who reached the rule, so read them
        // together with "reached by". The projection column covers the others, which is why a row
        // can have a value in one and a dash in the other.
        for (const auto& [rule, v] : s["timeToCashRule"].items()) {
            const nlohmann::json& d = v["daysToReach"];
            const nlohmann::json& p = v["projectedDaysAtTheRunsRate"];
            h += fmt::format("<tr><td>{0}</td><td>{1}</td><td>{2}</td><td>{3}</td><td>{4}</td><td>{5}</td><td>{6}</td><td>{7}</td></tr>", Esc(rule),
                             Num(v["threshold"], 0), v["reachedBy"].get<int>(), d.is_object() ? Num(d["p10"]) : "–",
                             d.is_object() ? Num(d["median"]) : "–", d.is_object() ? Num(d["p90"]) : "–", p.is_object() ? Num(p["median"], 0) : "–",
                             v.value("reachable", true) ? "yes" : "no: the balance is capped below it");
        }
        h += fmt::format("</table><p>Credited over the run: {0} tokens, {1} dollars.</p>", Num(s["credits"]["tokens"], 0),
                         Num(s["credits"]["dollars"], 2));
        const nlohmann::json& lost = s["lostItems"];
        h += fmt::format("<p>Items lost by the sides: {0} ({1} per drop, median {2} per player-day); found outside the cabinet: {3}.</p>",
                         Num(lost["bySides"], 0), Num(lost["bySidesPerDrop"], 3),
                         lost["bySidesPerDay"].is_object() ? Num(lost["bySidesPerDay"]["median"], 1) : "–", Num(lost["swept"], 0));
        h += fmt::format("<p>Crazy nights started from the full lucky-energy jar: {0} ({1} per player-day).</p>",
                         Num(s["crazyNights"]["started"], 0), Num(s["crazyNights"]["perPlayerDay"], 2));
        // A style that asked for no tools has an empty object here and gets no table.
        if (!s["tools"].empty()) {
            h += "<h3>Tools</h3><table><tr><th>tool</th><th>free uses</th><th>video uses</th><th>not to be had</th><th>uses per player-day</th></tr>";
            for (const auto& [tool, t] : s["tools"].items())
                h += fmt::format("<tr><td>{0}</td><td>{1}</td><td>{2}</td><td>{3}</td><td>{4}</td></tr>", Esc(tool), Num(t["free"], 0),
                                 Num(t["video"], 0), Num(t["refused"], 0), Num(t["usesPerPlayerDay"], 2));
            h += "</table>";
        }
        h += "<h3>Shares of the credited tokens</h3><p>" + Esc(s["credits"]["meaning"].get<std::string>()) +
             "</p><table><tr><th>source</th><th>share</th></tr>";
        // Shares are stored as fractions and turned into percentages here: 0.7 is shown as 70.0%.
        for (const auto& [src, v] : s["credits"]["shareOfCreditedTokens"].items())
            h += fmt::format("<tr><td>{0}</td><td>{1}</td></tr>", Esc(src), v.is_number() ? fmt::format("{0:.1f}%", v.get<double>() * 100) : "–");
        h += "</table><table><tr><th>source</th><th>answers</th><th>tokens</th><th>coins</th><th>energy</th><th>share of tokens</th><th>share of coins</th><th>share of energy</th></tr>";
        auto pct = [](const nlohmann::json& v) { return v.is_number() ? fmt::format("{0:.1f}%", v.get<double>() * 100) : std::string("–"); };
        for (const auto& [src, v] : s["credits"]["awardedBySource"].items())
            h += fmt::format("<tr><td>{0}</td><td>{1}</td><td>{2}</td><td>{3}</td><td>{4}</td><td>{5}</td><td>{6}</td><td>{7}</td></tr>", Esc(src),
                             v["answers"].get<int64_t>(), Num(v["tokens"], 0), Num(v["coins"], 0), Num(v["energy"], 0),
                             pct(v["shareOfAwardedTokens"]), pct(v["shareOfAwardedCoins"]), pct(v["shareOfAwardedEnergy"]));
        h += "</table>";
        // Tokens, coins and energy get a chart each because AwardBars scales to the largest value
        // of one unit; bars from different charts cannot be compared by length.
        h += "<h3>Tokens awarded by source</h3>" + AwardBars(s["credits"]["awardedBySource"], "tokens");
        h += "<h3>Coins awarded by source</h3>" + AwardBars(s["credits"]["awardedBySource"], "coins");
        h += "<h3>Energy awarded by source</h3>" + AwardBars(s["credits"]["awardedBySource"], "energy");
        const nlohmann::json& sp = s["speed"];
        h += fmt::format("<p>Speed: active play {0}× real time; a simulated day takes {1} s of one core ({2}× calendar time).</p>",
                         Num(sp["activePlaySpeedup"], 1), Num(sp["wallSecondsPerPlayerDay"], 0), Num(sp["calendarSpeedupPerCore"], 0));
    }

    h += "<h2>Draws against their weight tables</h2><table><tr><th>table</th><th>weights</th><th>counts</th><th>draws</th><th>χ²</th><th>df</th><th>p</th><th>result</th></tr>";
    for (const auto& [name, d] : r["draws"].items()) {
        const bool ok = d["pass"].get<bool>();
        h += fmt::format("<tr><td>{0}</td><td>{1}</td><td>{2}</td><td>{3}</td><td>{4}</td><td>{5}</td><td>{6}</td><td class=\"{7}\">{8}</td></tr>",
                         Esc(name), Esc(d["weights"].dump()), Esc(d["counts"].dump()), d["draws"].get<int64_t>(), Num(d["chiSquare"]),
                         d["degrees"].get<int>(), fmt::format("{0:.3g}", d["p"].get<double>()), ok ? "pass" : "fail",
                         ok ? (d["enoughData"].get<bool>() ? "pass" : "too few draws") : "FAIL");
    }
    h += "</table>";
    // Counters that no player reported are shown as 0 through the defaults, so a 0 here may also
    // mean that the counter was absent.
    const nlohmann::json& a = r["checks"]["serverAudit"];
    h += fmt::format("<h2>Balances</h2><p>{0} balance writes checked, {1} of them credits: {2} with the player's and the server's balances apart, {3} below 0, {4} past a cap.</p>",
                     a.value("writes", 0), a.value("credits", 0), a.value("mismatches", 0), a.value("negatives", 0), a.value("capBreaches", 0));
    return h + "</body></html>\n";
}

}  // namespace tumbla::sim
