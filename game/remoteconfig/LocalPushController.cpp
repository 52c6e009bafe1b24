/*
 * Keeps the reminder texts and schedules local notifications from them. The texts live in one
 * process-wide state: the defaults come first, then the stored copy, then whatever a fetch brings.
 * StartCheckPush cancels the fixed id ranges, books token reminders by time of day and reward
 * reminders by whole days from now, then listens for cash changes so that the reward reminders can
 * be withdrawn. A fetch changes the texts for later scheduling; reminders already booked keep the
 * wording they were sent with.
 */
#include "game/remoteconfig/LocalPushController.h"

#include "engine/base/Random.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/settings/Settings.h"
#include "game/core/EventID.h"
#include "game/core/GameClock.h"
#include "game/core/GlobalData.h"
#include "game/foundation/Log.h"
#include "game/net/JsonFields.h"
#include "game/localserver/ServerUtils.h"
#include "game/net/VeskWebRequestUtil.h"

namespace tumbla {

// The strings are the JSON keys that Parse reads through json_fields::FromJson, so renaming one
// stops fetched and stored texts from filling that member.
template <class V>
void Fields(PushItem& r, V& v) {
    v("title", r.title);
    v("content", r.content);
}
template <class V>
void Fields(PushItems& r, V& v) {
    v("token_pushs", r.token_pushs);
    v("reward_pushs", r.reward_pushs);
}

namespace {

constexpr const char* kTag = "LocalPushController";

struct State {
    std::optional<PushItems> items;
    std::vector<std::string> requested;
};

State& S() {
    static State state;
    return state;
}

// An absent or empty list gives a PushItem with neither title nor content, which StartCheckPush
// recognises by IsEmpty and does not send.
PushItem RandomOf(const std::optional<std::vector<PushItem>>& list) {
    if (!list || list->empty()) return {};
    if (list->size() == 1) return list->front();
    // Not the board's shared stream: the list arrives whenever its fetch answers.
    static SeededRandom pick;
    return (*list)[static_cast<size_t>(pick.Next(0, static_cast<int>(list->size())))];
}

// Replaces in a single left-to-right pass that goes on after each match and never looks at its own
// output, so with two spaces to one, five spaces become three. The searched text must not be
// empty: an empty one matches without advancing and the loop would not end.
std::string Collapse(std::string text, std::string_view from, std::string_view to) {
    std::string out;
    size_t pos = 0;
    for (size_t hit; (hit = text.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
        out.append(text, pos, hit - pos);
        out.append(to);
    }
    out.append(text, pos, std::string::npos);
    return out;
}

void Store(const std::string& text) {
    const std::string stored = LocalPushController::StoredForm(text);
    PlayerPrefs::SetString(LocalPushController::kPrefKey, stored);
    PlayerPrefs::Save();
    Log::I(kTag, "[LocalPushController] PushStr {0}", stored);
}

}  // namespace

PushItems PushItems::Default() {
    PushItems items;
    items.token_pushs = std::vector<PushItem>{{"New tokens here!", "New tokens has arrived, $777 is waiting!"}};
    items.reward_pushs = std::vector<PushItem>{{"Lucky Tumbla", "$1 lucky money for you as our celebration!"}};
    return items;
}

PushItem PushItems::GetRandomTokenPush() const { return RandomOf(token_pushs); }
PushItem PushItems::GetRandomRewardPush() const { return RandomOf(reward_pushs); }

LocalPushController::LocalPushController(ILocalNotifications& notifications) : notifications(notifications) {}

// Gives nothing for text that is no JSON object or does not fit the fields. A result can still be
// without both lists, so callers check IsEmpty as well.
std::optional<PushItems> LocalPushController::Parse(const std::string& text) {
    std::string error;
    const auto tree = ParseJsonLimited(text, &error);
    PushItems items;
    if (!tree || !tree->is_object() || !json_fields::FromJson(*tree, items, &error)) return std::nullopt;
    return items;
}

// The defaults go in first, so a stored copy that is missing, unreadable or without lists leaves
// usable texts behind. The returned reference points into the shared state, and a later successful
// fetch changes what it shows.
const PushItems& LocalPushController::pushItems() {
    State& s = S();
    if (!s.items) {
        s.items = PushItems::Default();
        if (PlayerPrefs::HasKey(kPrefKey)) {
            auto stored = Parse(PlayerPrefs::GetString(kPrefKey));
            if (!stored) {
                Log::E(kTag, "[LocalPushController] json parse error");
            } else if (!stored->IsEmpty()) {
                s.items = std::move(*stored);
            }
        }
    }
    return *s.items;
}

// With three attempts and country "DE" the files asked for are push-de.json, push-de.json and, on
// the last attempt, push.json.
std::string LocalPushController::PushFileName(int32_t retry, const std::string& country) {
    // Without a known country there is no country file to ask for.
    if (retry == 1 || country == "US" || country.empty()) return "push.json";
    std::string lower = country;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which a plain char can hold.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "push-" + lower + ".json";
}

std::string LocalPushController::StoredForm(const std::string& text) {
    return Collapse(Collapse(text, "\n", ""), "  ", " ");
}

const std::vector<std::string>& LocalPushController::RequestedFiles() { return S().requested; }

// Each failed request starts the next with one attempt less, and the check for zero ends the
// chain. A request that succeeds ends it too, whatever its text holds.
void LocalPushController::FetchPushMsg(int32_t retry) {
    if (retry <= 0) return;
    pushItems();
    const std::string file = PushFileName(retry, GlobalData::country);
    const std::string url = Settings::Global().GetString("backend.configBaseUrl") + file;
    S().requested.push_back(file);
    Log::I(kTag, ">>> [LocalPush] [FetchPushMsg] url: {0}", url);
    VeskWebRequestUtil::Get(url, [retry](bool isSuccess, const std::string& text) {
        if (!isSuccess) {
            FetchPushMsg(retry - 1);
            return;
        }
        auto parsed = Parse(text);
        if (!parsed) {
            Log::E(kTag, "[LocalPushController] fetch json parse error: {0}", text);
            Store(text);
            return;
        }
        // A text without either list is dropped, so the texts in force and the stored copy both
        // stay as they are.
        if (parsed->IsEmpty()) return;
        S().items = std::move(*parsed);
        Store(text);
    });
}

// Call it on a controller that stays at its address, since the subscription made at the end
// captures this.
void LocalPushController::StartCheckPush() {
    // Slots already past are skipped below and so would not overwrite an older reminder with the
    // same id; cancelling the whole range first leaves none behind.
    for (int32_t id = kTokenFirstId; id <= kTokenLastId; ++id) notifications.CancelNotification(id);
    for (int32_t id = kRewardFirstId; id <= kRewardLastId; ++id) notifications.CancelNotification(id);
    style.bgColor[0] = bgColor[0];
    style.bgColor[1] = bgColor[1];
    style.bgColor[2] = bgColor[2];
    style.bgColor[3] = bgColor[3];

    const int64_t now = GameClock::ServerNowTicks();
    // The remainder is the time since midnight of the server clock, so this is the start of the
    // server's day, not of the device's.
    const int64_t today = now - now % GameClock::TicksPerDay;
    constexpr int64_t kHour = 3600 * GameClock::TicksPerSecond;
    const int64_t times[3] = {today + 10 * kHour, today + 12 * kHour, today + 21 * kHour};
    const PushItems& items = pushItems();
    for (int32_t day = 0; day < 5; ++day) {
        for (int32_t slot = 0; slot < 3; ++slot) {
            const int64_t moment = times[slot] + day * GameClock::TicksPerDay;
            // At 13:00 the 10:00 and 12:00 slots of day 0 are passed over, and the first reminder
            // is the 21:00 one, with id 103 and a delay of 28800 seconds. A slot due exactly now
            // is skipped too.
            if (now >= moment) continue;
            const PushItem item = items.GetRandomTokenPush();
            if (item.IsEmpty()) continue;
            const double delay = static_cast<double>(moment - now) / GameClock::TicksPerSecond;
            // The id follows from day and slot: day 0 slot 0 gives 101, and day 4 slot 2 gives 101
            // + 12 + 2 = 115, the last id of the cancelled range. More days or slots need a wider
            // range.
            notifications.SendNotification(kTokenFirstId + 3 * day + slot, delay, item.title.value_or(""),
                                           item.content.value_or(""), style);
        }
    }
    if (ShadowServer::ServerUtils::CanShowOfflineCoinPush()) {
        for (int32_t k = 0; k < 5; ++k) {
            const PushItem item = items.GetRandomRewardPush();
            if (item.IsEmpty()) break;
            // These delays count from now rather than from midnight: 86400 seconds for id 200 up
            // to 432000 for id 204.
            notifications.SendNotification(kRewardFirstId + k, (k + 1) * 86400.0, item.title.value_or(""),
                                           item.content.value_or(""), style);
        }
        isPushOfflineCoin = true;
    }
    coinChange = EventCenter::Subscribe(EventID::UPDATEHBCASH, [this](const EventPayload& obj) { OnCoinChange(obj); });
}

// Withdraws the reward reminders once the local server no longer allows them. Clearing the flag
// makes later cash changes return at once, until StartCheckPush books the reminders again.
void LocalPushController::OnCoinChange(const EventPayload&) {
    if (!isPushOfflineCoin || ShadowServer::ServerUtils::CanShowOfflineCoinPush()) return;
    for (int32_t id = kRewardFirstId; id <= kRewardLastId; ++id) notifications.CancelNotification(id);
    isPushOfflineCoin = false;
}

void LocalPushController::ResetForTests() { S() = State{}; }

}  // namespace tumbla
