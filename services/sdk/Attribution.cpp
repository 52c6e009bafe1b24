/*
 * Logs attribution events as JSON lines, keeps a persistent device id and answers a single
 * conversion-data request through the posted queue. InitSdk loads or creates the id and must run
 * first, since GetConversionData does nothing before it; an app id set after it misses the init
 * event. Every event passes through Record, which stamps it.
 */
#include "services/sdk/Attribution.h"

#include "engine/base/EngineLog.h"
#include "services/sdk/SdkFiles.h"

namespace tumbla {

void AttributionStandIn::InitSdk(const std::string& devKey, const std::string& callbackObjectName) {
    const std::string statePath = sdkfiles::DataFile(kStateFile);
    std::optional<nlohmann::json> state = sdkfiles::ReadJsonObject(statePath);
    firstLaunch = !state;
    // Indexing a missing key adds a null, which is not a string, so a readable file without an id
    // gets a new one while firstLaunch stays false.
    if (state && (*state)["deviceId"].is_string()) deviceId = (*state)["deviceId"].get<std::string>();
    if (deviceId.empty()) {
        // A fresh id: the folder is new, or the file was lost or damaged.
        deviceId = sdkfiles::NewUuidV4();
        (void)sdkfiles::WriteJsonObject(statePath, {{"deviceId", deviceId}});
    }
    initialized = true;
    Record("init", {{"appId", appId},
                    {"callbackObject", callbackObjectName},
                    {"debug", isDebug},
                    {"devKeySet", !devKey.empty()}});
}

void AttributionStandIn::SetConversionDataHandler(ConversionDataHandler h) {
    std::lock_guard lock(mutex);
    handler = std::move(h);
}

void AttributionStandIn::GetConversionData() {
    if (!initialized || conversionSent || !post) return;
    // Set before posting, so a second request cannot queue another answer.
    conversionSent = true;
    const nlohmann::json data = {
        {"af_status", "Organic"}, {"af_message", "organic install"}, {"is_first_launch", firstLaunch}};
    Record("conversion_data", {{"data", data}});
    post([this, text = data.dump()] {
        ConversionDataHandler h;
        {
            // The handler is looked up when the callback runs, so one set after the request still
            // gets the data. It is called outside the lock, which lets it replace itself without
            // deadlocking.
            std::lock_guard lock(mutex);
            h = handler;
        }
        if (h) h(text);
    });
}

void AttributionStandIn::TrackEvent(const std::string& eventName, const nlohmann::json& values) {
    Record(eventName, {{"values", values}});
}

std::string AttributionStandIn::GetAttributionId() {
    return deviceId;
}

void AttributionStandIn::Record(const std::string& event, nlohmann::json fields) {
    fields["time"] = sdkfiles::UnixMillis();
    fields["event"] = event;
    if (!deviceId.empty()) fields["deviceId"] = deviceId;
    (void)sdkfiles::AppendJsonLine(sdkfiles::DataFile(kEventsFile), fields);
}

}  // namespace tumbla
