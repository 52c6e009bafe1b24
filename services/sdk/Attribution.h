#pragma once
// Install attribution: the SDK interface the game starts, and its stand-in.
//
// The stand-in keeps its events as JSON lines in <data>/attribution.jsonl,
// keeps a device id of its own in <data>/attribution.json, and answers the
// first conversion-data request of the process once, through the main-thread
// queue (so in a later frame), with a small organic-install record:
//   {"af_status":"Organic","af_message":"organic install","is_first_launch":true}
// ("is_first_launch" is true only on the first run with this data folder).
// The developer key is never written anywhere.

#include <functional>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "services/sdk/MainThreadPost.h"

namespace tumbla {

class IAttributionSdk {
public:
    using ConversionDataHandler = std::function<void(const std::string& json)>;
    virtual ~IAttributionSdk() = default;
    virtual void SetIsDebug(bool debug) = 0;
    virtual void SetAppId(const std::string& appId) = 0;
    // `callbackObjectName`: the scene object that receives the callbacks.
    virtual void InitSdk(const std::string& devKey, const std::string& callbackObjectName) = 0;
    virtual void SetConversionDataHandler(ConversionDataHandler handler) = 0;
    virtual void GetConversionData() = 0;
    virtual void TrackEvent(const std::string& eventName, const nlohmann::json& values) = 0;
    // The SDK's device id; "" before InitSdk.
    virtual std::string GetAttributionId() = 0;
};

class AttributionStandIn final : public IAttributionSdk {
public:
    static constexpr const char* kEventsFile = "attribution.jsonl";
    static constexpr const char* kStateFile = "attribution.json";

    // Must outlive the callbacks it queued.
    explicit AttributionStandIn(MainThreadPost post) : post(std::move(post)) {}

    void SetIsDebug(bool debug) override { isDebug = debug; }
    void SetAppId(const std::string& id) override { appId = id; }
    void InitSdk(const std::string& devKey, const std::string& callbackObjectName) override;
    void SetConversionDataHandler(ConversionDataHandler h) override;
    void GetConversionData() override;
    void TrackEvent(const std::string& eventName, const nlohmann::json& values) override;
    std::string GetAttributionId() override;

    bool IsInitialized() const { return initialized; }

private:
    void Record(const std::string& event, nlohmann::json fields = nlohmann::json::object());

    MainThreadPost post;
    std::mutex mutex;  // the handler may be read when the queued callback runs
    ConversionDataHandler handler;
    std::string appId;
    std::string deviceId;
    bool isDebug = false;
    bool initialized = false;
    bool firstLaunch = false;
    bool conversionSent = false;
};

}  // namespace tumbla
