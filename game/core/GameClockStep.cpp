/*
 * Implements the "clock" automation step in two stages. Parse checks the text and reduces it to
 * either a "jump" in seconds or an "at" instant; Run applies that to the scripted clock and
 * reports the resulting device and server times. An instant travels between them as text and is
 * converted again in Run, so both stages depend on ParseInstant giving the same verdict.
 */
#include "game/core/GameClockStep.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/automation/AutomationSteps.h"
#include "engine/base/DateTime.h"
#include "game/core/GameClock.h"

namespace tumbla::GameClockStep {
namespace {

// A ten-year jump is the most a script needs (offline rewards cap far below).
constexpr double kMaxJumpSeconds = 10.0 * 365.0 * 86400.0;

// Reads exactly `count` digits and refuses signs and spaces, which a general number parser might
// let through. On failure `out` may hold a partial value, so callers must check the result first.
bool Digits(std::string_view text, size_t at, size_t count, int& out) {
    if (at + count > text.size()) return false;
    out = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        out = out * 10 + (text[i] - '0');
    }
    return true;
}

std::string Show(int64_t localTicks) {
    return DateTime(localTicks, DateTimeKind::Local).ToString("yyyy-MM-dd HH:mm:ss");
}

std::optional<nlohmann::json> Parse(const nlohmann::json& step, std::string& error) {
    auto it = step.find("to");
    if (it == step.end() || !it->is_string()) {
        error = "needs YYYY-MM-DDTHH:MM:SS or +SECONDS";
        return std::nullopt;
    }
    const std::string& to = it->get_ref<const std::string&>();
    if (!to.empty() && to[0] == '+') {
        double seconds = 0.0;
        // Starts after the '+', which from_chars does not accept. "+4320" is consumed to its end
        // and gives 4320, while "+5s" stops at the 's' and is refused by the end check. The finite
        // check is needed because from_chars also reads "inf" and "nan".
        auto [p, ec] = std::from_chars(to.data() + 1, to.data() + to.size(), seconds);
        if (ec != std::errc() || p != to.data() + to.size() || !std::isfinite(seconds) || seconds <= 0.0 ||
            seconds > kMaxJumpSeconds) {
            error = "a jump is +SECONDS, more than 0 and at most ten years";
            return std::nullopt;
        }
        return nlohmann::json{{"jump", seconds}};
    }
    // Checks validity and discards the ticks; Run computes them anew.
    if (!ParseInstant(to)) {
        error =
            "\"" + to.substr(0, 40) + "\" is not YYYY-MM-DDTHH:MM:SS (optionally Z or +HH:MM) or +SECONDS";
        return std::nullopt;
    }
    return nlohmann::json{{"at", to}};
}

nlohmann::json Run(World&, const nlohmann::json& args) {
    if (!GameClock::IsScripted())
        return {{"error", "the clock is the machine's here (automation runs only)"}};
    if (auto jump = args.find("jump"); jump != args.end()) {
        // The result can be ignored: the scripted clock was checked above, and Parse lets through
        // just positive seconds.
        GameClock::JumpScripted(jump->get<double>());
    } else {
        // Zone rules are applied now, when the step runs.
        std::optional<int64_t> at = ParseInstant(args.at("at").get<std::string>());
        if (!at) return {{"error", "bad instant"}};
        // A refusal, such as an instant before the current device time, is passed on as the step's
        // error and leaves the clock unchanged.
        if (std::string why = GameClock::SetScriptedNow(*at); !why.empty()) return {{"error", why}};
    }
    return {{"clock", Show(GameClock::NowTicks())}, {"server", Show(GameClock::ServerNowTicks())}};
}

}  // namespace

std::optional<int64_t> ParseInstant(std::string_view text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The length test comes first, which keeps the fixed positions up to index 18 within the text.
    if (text.size() < 19 || !Digits(text, 0, 4, year) || text[4] != '-' || !Digits(text, 5, 2, month) ||
        text[7] != '-' || !Digits(text, 8, 2, day) || text[10] != 'T' || !Digits(text, 11, 2, hour) ||
        text[13] != ':' || !Digits(text, 14, 2, minute) || text[16] != ':' || !Digits(text, 17, 2, second))
        return std::nullopt;
    // Year and month are checked before DaysInMonth is asked about them. 2026-02-29 is refused
    // because that month has 28 days.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DateTime::DaysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const int64_t civil = DateTime(year, month, day, hour, minute, second).Ticks();
    std::string_view zone = text.substr(19);
    // Without a zone the fields already are device-local time, so no conversion applies.
    if (zone.empty()) return civil;
    int64_t utc = civil;
    if (zone == "Z") {
        utc = civil;
    } else {
        int zh = 0, zm = 0;
        if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || !Digits(zone, 1, 2, zh) ||
            zone[3] != ':' || !Digits(zone, 4, 2, zm) || zh > 14 || zm > 59)
            return std::nullopt;
        const int64_t offset = (zh * 3600LL + zm * 60LL) * GameClock::TicksPerSecond;
        // A zone ahead of UTC shows a later clock, so its offset is subtracted: 09:59:50+02:00 is
        // 07:59:50 UTC.
        utc = zone[0] == '+' ? civil - offset : civil + offset;
    }
    // An offset can push a valid date out of range: 0001-01-01T00:00:00+01:00 would give negative
    // ticks.
    if (utc < 0 || utc > DateTime::MaxValue().Ticks()) return std::nullopt;
    return DateTime(utc, DateTimeKind::Utc).ToLocalTime().Ticks();
}

void Register() {
    AutomationSteps::StepDef def;
    def.name = "clock";
    def.synopsis = "clock YYYY-MM-DDTHH:MM:SS | clock +SECONDS";
    def.help = "set the device's local time (Z or +HH:MM for other zones) or jump every clock forward";
    // The same key that Parse looks up in the step.
    def.shortKeys = {"to"};
    def.parse = Parse;
    def.handler = Run;
    AutomationSteps::Register(std::move(def));
}

}  // namespace tumbla::GameClockStep
