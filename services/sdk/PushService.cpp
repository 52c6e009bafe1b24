/*
 * Keeps one push subscriber in memory and mirrors it to a JSON file. StartInit loads the stored
 * id, token, flag and tags, or makes a new subscriber, and SendTag saves again after each change.
 * Observers and tag handlers run only through the post queue, so without one they are not called.
 */
#include "services/sdk/PushService.h"

#include "engine/crypto/Crypto.h"
#include "services/sdk/SdkFiles.h"

namespace tumbla {

nlohmann::json PushSubscriptionStatus::ToJson() const {
    return {{"permissionStatus", {{"enabled", permissionEnabled}}},
            {"subscriptionStatus",
             {{"subscribed", subscribed},
              {"userSubscriptionSetting", userSubscriptionSetting},
              {"userId", userId},
              {"pushToken", pushToken}}}};
}

void PushStandIn::StartInit(const std::string& appId, OpenedHandler onOpened) {
    (void)appId;
    opened = std::move(onOpened);
    // A repeated start swaps the opened handler above but neither reloads the file nor subscribes
    // again.
    if (started) return;
    started = true;
    // Copied before the file is read, so observers get the unsubscribed defaults as `from`.
    const PushSubscriptionStatus before = status;
    if (auto stored = sdkfiles::ReadJsonObject(sdkfiles::DataFile(kStateFile))) {
        const nlohmann::json& s = *stored;
        if (s["userId"].is_string()) status.userId = s["userId"].get<std::string>();
        if (s["pushToken"].is_string()) status.pushToken = s["pushToken"].get<std::string>();
        if (s["subscribed"].is_boolean()) status.subscribed = s["subscribed"].get<bool>();
        if (s["tags"].is_object()) tags = s["tags"];
    }
    status.permissionEnabled = true;
    bool changed = false;
    if (status.userId.empty()) {
        status.userId = sdkfiles::NewUuidV4();
        status.pushToken = Crypto::RandomHex(32).value_or("");
        status.subscribed = true;
        changed = true;
    }
    Save();
    if (changed && post) {
        // The status is fixed now, but the observer list is read when the queue runs, so an
        // observer added in between still hears the change.
        post([this, before, now = status] {
            for (const auto& o : observers) {
                if (o) o(before, now);
            }
        });
    }
}

void PushStandIn::AddSubscriptionObserver(SubscriptionObserver observer) {
    observers.push_back(std::move(observer));
}

void PushStandIn::GetTags(TagsHandler handler) {
    if (!handler || !post) return;
    post([handler = std::move(handler), t = tags] { handler(t); });
}

void PushStandIn::SendTag(const std::string& key, const std::string& value) {
    tags[key] = value;
    Save();
}

// The permission flag is not stored because StartInit sets it; a failed write leaves the state in
// memory as it is.
void PushStandIn::Save() {
    (void)sdkfiles::WriteJsonObject(sdkfiles::DataFile(kStateFile), {{"userId", status.userId},
                                                                     {"pushToken", status.pushToken},
                                                                     {"subscribed", status.subscribed},
                                                                     {"tags", tags}});
}

}  // namespace tumbla
