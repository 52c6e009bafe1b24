/*
 * Keeps the pending notifications in one list, sorted by due time and free of duplicate ids, and
 * mirrors it to a JSON file. The constructor loads the file; sending, cancelling and taking due
 * items change the list and then save it whole. Nothing fires by itself: the owner has to call
 * TakeDue with the current time to get what has fallen due.
 */
#include "services/notify/LocalNotifications.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/base/AtomicFile.h"
#include "engine/base/EngineLog.h"

namespace tumbla {

LocalNotificationStandIn::LocalNotificationStandIn(std::string path, Clock now)
    : path(std::move(path)), now(std::move(now)) {
    Load();
}

void LocalNotificationStandIn::SendNotification(int32_t id, double delaySeconds, const std::string& title,
                                                const std::string& message, const NotificationStyle& style) {
    // A NaN, infinite or negative delay becomes 0, which makes the notification due at once and
    // keeps llround within sensible input.
    if (!std::isfinite(delaySeconds) || delaySeconds < 0) delaySeconds = 0;
    // Removing the old entry first is what keeps ids unique in the list.
    std::erase_if(pending, [id](const LocalNotification& n) { return n.id == id; });
    LocalNotification n;
    n.id = id;
    // The delay is rounded to whole milliseconds: at clock 10000, a delay of 1.5 s gives 11500.
    n.dueUnixMs = now() + static_cast<int64_t>(std::llround(delaySeconds * 1000.0));
    n.title = title;
    n.message = message;
    n.channel = style.channel;
    pending.push_back(std::move(n));
    Sort();
    Save();
}

void LocalNotificationStandIn::CancelNotification(int32_t id) {
    const auto removed = std::erase_if(pending, [id](const LocalNotification& n) { return n.id == id; });
    // An unknown id changes nothing, so the file is left alone.
    if (removed) Save();
}

std::vector<LocalNotification> LocalNotificationStandIn::TakeDue(int64_t nowUnixMs) {
    std::vector<LocalNotification> due;
    // The stable form keeps both halves in order, so neither needs sorting again. With due times
    // 50, 100 and 150 and now at 100, the first two are returned and 150 stays.
    auto split = std::stable_partition(pending.begin(), pending.end(),
                                       [nowUnixMs](const LocalNotification& n) { return n.dueUnixMs <= nowUnixMs; });
    due.assign(pending.begin(), split);
    // Returns before the save, so frequent polling with nothing due writes no file.
    if (due.empty()) return due;
    pending.erase(pending.begin(), split);
    // Saved before the caller gets the items, so that a restart does not bring them back.
    Save();
    return due;
}

nlohmann::json LocalNotificationStandIn::ToJson() const {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& n : pending) {
        list.push_back({{"id", n.id}, {"due", n.dueUnixMs}, {"title", n.title}, {"message", n.message},
                        {"channel", n.channel}});
    }
    return list;
}

void LocalNotificationStandIn::Sort() {
    std::stable_sort(pending.begin(), pending.end(), [](const LocalNotification& a, const LocalNotification& b) {
        // The id settles equal due times, which makes the order independent of the order of
        // scheduling.
        return a.dueUnixMs != b.dueUnixMs ? a.dueUnixMs < b.dueUnixMs : a.id < b.id;
    });
}

void LocalNotificationStandIn::Load() {
    if (path.empty()) return;
    std::error_code ec;
    // A missing file is the normal first start and is not logged.
    if (!std::filesystem::exists(path, ec)) return;
    std::string error;
    auto text = AtomicFile::Read(path, &error);
    if (!text) {
        EngineLog::Write(LogSeverity::Error, "[Notify] cannot read " + path + ": " + error);
        return;
    }
    // With exceptions turned off, malformed text gives a discarded value, tested below.
    nlohmann::json tree = nlohmann::json::parse(*text, nullptr, false);
    if (tree.is_discarded() || !tree.is_array()) {
        EngineLog::Write(LogSeverity::Error, "[Notify] " + path + " is not a schedule; starting empty");
        return;
    }
    for (const auto& e : tree) {
        // An entry needs a whole-number id and due time. One without them is skipped and the rest
        // still load.
        if (!e.is_object() || !e.contains("id") || !e["id"].is_number_integer() || !e.contains("due") ||
            !e["due"].is_number_integer())
            continue;
        LocalNotification n;
        n.id = e["id"].get<int32_t>();
        n.dueUnixMs = e["due"].get<int64_t>();
        // The texts are optional; a missing or mistyped one keeps the struct's default, such as
        // "default" for the channel.
        if (e.contains("title") && e["title"].is_string()) n.title = e["title"].get<std::string>();
        if (e.contains("message") && e["message"].is_string()) n.message = e["message"].get<std::string>();
        if (e.contains("channel") && e["channel"].is_string()) n.channel = e["channel"].get<std::string>();
        // If the file repeats an id, the later entry wins, as it does in SendNotification.
        std::erase_if(pending, [&n](const LocalNotification& p) { return p.id == n.id; });
        pending.push_back(std::move(n));
    }
    Sort();
}

void LocalNotificationStandIn::Save() const {
    if (path.empty()) return;
    // A failed write is logged and the list in memory stays as it is; the next change writes the
    // whole list again.
    if (auto r = AtomicFile::Write(path, ToJson().dump(1)); !r)
        EngineLog::Write(LogSeverity::Error, "[Notify] cannot write the schedule: " + r.error);
}

}  // namespace tumbla
