#pragma once
// Local push notifications: token reminders at the three daily grant times
// (10:00, 12:00, 21:00) of the next five days, and, while the local server
// still allows it, one lucky-money reminder a day for five days.
//
// The texts: the built-in English default, replaced by the copy kept in the
// preferences ("push_items") and by a successful fetch of the country's file
// (then "push.json" on the last attempt; "US" always asks for "push.json").
// Main thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/core/EventCenter.h"
#include "services/notify/LocalNotifications.h"

namespace tumbla {

struct PushItem {
    std::optional<std::string> title;
    std::optional<std::string> content;
    bool IsEmpty() const { return !title && !content; }
};

struct PushItems {
    std::optional<std::vector<PushItem>> token_pushs;
    std::optional<std::vector<PushItem>> reward_pushs;
    bool IsEmpty() const { return !token_pushs && !reward_pushs; }

    static PushItems Default();
    PushItem GetRandomTokenPush() const;
    PushItem GetRandomRewardPush() const;
};

class LocalPushController {
public:
    static constexpr const char* kPrefKey = "push_items";
    static constexpr int32_t kTokenFirstId = 101;
    static constexpr int32_t kTokenLastId = 115;
    static constexpr int32_t kRewardFirstId = 200;
    static constexpr int32_t kRewardLastId = 204;

    explicit LocalPushController(ILocalNotifications& notifications);

    // The texts in force (loaded on first use).
    static const PushItems& pushItems();
    static void FetchPushMsg(int32_t retry);
    // The file asked for with `retry` attempts left by a player of `country`.
    static std::string PushFileName(int32_t retry, const std::string& country);
    // A text as kept in the preferences: no "\n", each pair of spaces one space.
    static std::string StoredForm(const std::string& text);
    static std::optional<PushItems> Parse(const std::string& text);
    // The files asked for since the process began, in order (the dump).
    static const std::vector<std::string>& RequestedFiles();

    // Cancels and reschedules every reminder; subscribes to dollar changes.
    void StartCheckPush();
    void OnCoinChange(const EventPayload& obj);

    bool IsPushOfflineCoin() const { return isPushOfflineCoin; }

    static void ResetForTests();

private:
    ILocalNotifications& notifications;
    NotificationStyle style;
    std::array<uint8_t, 4> bgColor{1, 1, 1, 1};
    bool isPushOfflineCoin = false;
    EventSubscription coinChange;
};

}  // namespace tumbla
