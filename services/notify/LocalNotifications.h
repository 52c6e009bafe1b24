#pragma once
// The local-notification service: notifications scheduled by numeric id
// with a delay, kept in a schedule file in the data folder so they survive
// a restart, and cancelled by id. A phone shows a due notification in its
// status bar; on the desktop the game takes the due ones (TakeDue) and shows
// each as an in-game banner.
//
// Times are Unix milliseconds of the clock the owner passes in (the game's
// clock, so a scripted clock jump makes notifications fall due). The file
// is rewritten after every change; a file that cannot be read or parsed is
// logged and the schedule starts empty. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tumbla {

struct LocalNotification {
    int32_t id = 0;
    int64_t dueUnixMs = 0;
    std::string title;
    std::string message;
    std::string channel = "default";
};

// What a notification request carries besides the text; kept for fidelity
// with the phone plug-in's call, unused on the desktop.
struct NotificationStyle {
    float bgColor[4] = {1, 1, 1, 1};
    bool sound = true;
    bool vibrate = true;
    bool lights = true;
    std::string channel = "default";
};

class ILocalNotifications {
public:
    virtual ~ILocalNotifications() = default;
    // Schedules notification `id` after `delaySeconds`; an id already
    // scheduled is replaced.
    virtual void SendNotification(int32_t id, double delaySeconds, const std::string& title,
                                  const std::string& message, const NotificationStyle& style = {}) = 0;
    virtual void CancelNotification(int32_t id) = 0;
};

class LocalNotificationStandIn final : public ILocalNotifications {
public:
    using Clock = std::function<int64_t()>;  // Unix milliseconds
    // `path`: the schedule file; empty keeps the schedule in memory only.
    LocalNotificationStandIn(std::string path, Clock now);

    void SendNotification(int32_t id, double delaySeconds, const std::string& title, const std::string& message,
                          const NotificationStyle& style = {}) override;
    void CancelNotification(int32_t id) override;

    // The pending notifications, by due time then id.
    const std::vector<LocalNotification>& Pending() const { return pending; }
    // Removes and returns the notifications due at `nowUnixMs` or earlier.
    std::vector<LocalNotification> TakeDue(int64_t nowUnixMs);
    int64_t Now() const { return now(); }

    nlohmann::json ToJson() const;
    static std::string FileName() { return "notifications.json"; }

private:
    void Load();
    void Save() const;
    void Sort();

    std::string path;
    Clock now;
    std::vector<LocalNotification> pending;
};

}  // namespace tumbla
