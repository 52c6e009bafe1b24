#pragma once
// Push notifications: the SDK interface the game starts, and its stand-in.
//
// The stand-in keeps its subscriber in <data>/push.json: a subscriber id and
// push token made on the first start and kept from then on, the subscription
// flag and the device's tags. The first start with a folder subscribes the
// device, which the subscription observers hear through the main-thread
// queue. Nothing leaves the machine.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/sdk/MainThreadPost.h"

namespace tumbla {

struct PushSubscriptionStatus {
    bool permissionEnabled = false;
    bool subscribed = false;
    bool userSubscriptionSetting = true;
    std::string userId;     // the subscriber id; "" before the first start
    std::string pushToken;

    bool operator==(const PushSubscriptionStatus&) const = default;
    // {"permissionStatus":{"enabled":..},"subscriptionStatus":{"subscribed":..,"userId":..,...}}
    nlohmann::json ToJson() const;
};

enum class PushDisplay { None, InAppAlert, Notification };

class IPushSdk {
public:
    using OpenedHandler = std::function<void(const nlohmann::json& notification)>;
    using SubscriptionObserver = std::function<void(const PushSubscriptionStatus& from, const PushSubscriptionStatus& to)>;
    using TagsHandler = std::function<void(const nlohmann::json& tags)>;
    virtual ~IPushSdk() = default;
    virtual void StartInit(const std::string& appId, OpenedHandler onOpened) = 0;
    virtual void SetInFocusDisplaying(PushDisplay display) = 0;
    virtual void AddSubscriptionObserver(SubscriptionObserver observer) = 0;
    virtual PushSubscriptionStatus GetPermissionSubscriptionState() = 0;
    virtual void GetTags(TagsHandler handler) = 0;
    virtual void SendTag(const std::string& key, const std::string& value) = 0;
};

class PushStandIn final : public IPushSdk {
public:
    static constexpr const char* kStateFile = "push.json";
    static constexpr const char* kServiceName = "Push";

    // Must outlive the callbacks it queued.
    explicit PushStandIn(MainThreadPost post) : post(std::move(post)) {}

    void StartInit(const std::string& appId, OpenedHandler onOpened) override;
    void SetInFocusDisplaying(PushDisplay display) override { inFocus = display; }
    void AddSubscriptionObserver(SubscriptionObserver observer) override;
    PushSubscriptionStatus GetPermissionSubscriptionState() override { return status; }
    void GetTags(TagsHandler handler) override;
    void SendTag(const std::string& key, const std::string& value) override;

    PushDisplay InFocusDisplaying() const { return inFocus; }

private:
    void Save();

    MainThreadPost post;
    OpenedHandler opened;
    std::vector<SubscriptionObserver> observers;
    PushSubscriptionStatus status;
    nlohmann::json tags = nlohmann::json::object();
    PushDisplay inFocus = PushDisplay::InAppAlert;
    bool started = false;
};

}  // namespace tumbla
