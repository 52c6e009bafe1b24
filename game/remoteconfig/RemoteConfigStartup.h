#pragma once
// The remote-configuration subsystem's start-up: the A/B door and the two
// report doors of the start-up component (so its A/B report reaches the
// analytics log and the maker backend), the board's device door (the
// local-notification check at board start), the local-notification
// stand-in with its in-game banner, and the "config" and "push" dump
// sections. GameBoot calls Install before the start-up component exists.

#include <string>
#include <vector>

#include "services/notify/LocalNotifications.h"

namespace tumbla {

class World;
class LocalPushController;

class RemoteConfigStartup {
public:
    static constexpr const char* kBannerObject = "LocalNotificationBanner";

    static void Install(World& world);

    // The notification service in force (nullptr before Install).
    static LocalNotificationStandIn* Notifications();
    // The controller made at board start (nullptr before it).
    static LocalPushController* PushController();
    // Shows every notification due on the game clock as a banner (the frame
    // pump calls it).
    static void ShowDueNotifications();
    // The banners shown since start, oldest first ("title: message").
    static const std::vector<std::string>& BannersShown();
    // The game clock as the notification service counts it.
    static int64_t ClockMs();

    static void ResetForTests();
};

}  // namespace tumbla
