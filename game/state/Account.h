#pragma once
// The account and device identity of the player, with the bound social
// account and the cash-out contact inside it. Stored under Attr::AccountInfo.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tumbla {

// The bound social account; every field absent when none is bound.
struct FBUserInfo {
    std::optional<std::string> name, id, picAddress, email, token;

    bool IsDefault() const { return !name && !id && !picAddress && !email && !token; }
    bool operator==(const FBUserInfo&) const = default;
};

// The cash-out contact.
struct WithDrawInfo {
    float amount = 0;
    std::string paypal;
    std::string zone;       // phone zone text
    int32_t zoneIndex = 0;  // index of the phone zone; sent in decimal
    std::string phone;
    bool operator==(const WithDrawInfo&) const = default;
};

// Where Account::Refresh gets the device's identity. The device-information
// service implements it; NullDeviceInfo answers nothing.
class IDeviceInfo {
public:
    virtual ~IDeviceInfo() = default;
    virtual std::string MacAddress() = 0;  // "" when unknown
    virtual std::string Imei() = 0;
    virtual std::string AndroidId() = 0;
    virtual std::string Model() = 0;
    virtual std::string AttributionId() = 0;  // the attribution service's device id, "" when none
    // Starts the asynchronous advertising-id request; `done` runs once, on the
    // main thread, with the id. Returns false when no request could be started
    // (then `done` is never called).
    virtual bool RequestAdvertisingId(std::function<void(std::string)> done) = 0;
};

class NullDeviceInfo : public IDeviceInfo {
public:
    std::string MacAddress() override { return ""; }
    std::string Imei() override { return ""; }
    std::string AndroidId() override { return ""; }
    std::string Model() override { return ""; }
    std::string AttributionId() override { return ""; }
    bool RequestAdvertisingId(std::function<void(std::string)>) override { return false; }
};

struct Account {
    int32_t user_id = 0;
    std::optional<std::string> authorization;  // backend token; absent until a login answers
    bool isOrganic = true;
    std::optional<std::string> phone;  // reserved
    std::string udid;                  // 36-character random UUID made once by this game
    std::string af_id;
    std::string idfa;
    std::string mac;
    std::string imei;
    std::string android_id;
    std::string name;  // reserved
    std::string model;
    FBUserInfo fbUserInfo;
    WithDrawInfo withDrawInfo;
    std::string country;
    std::string os = "Android";

    bool operator==(const Account&) const = default;

    // Fills the identity fields that are still empty, then runs `onFinish`
    // exactly once (at once, or when the advertising-id request completes).
    // `device` must outlive the request. This form keeps `self` alive until
    // the request completes; use it for the stored record.
    static void Refresh(const std::shared_ptr<Account>& self, IDeviceInfo& device,
                        std::function<void()> onFinish);
    // The same for a record the caller keeps alive until `onFinish` has run.
    void Refresh(IDeviceInfo& device, std::function<void()> onFinish);

    // Hardware address of "en0", else of the first interface with a non-zero
    // address, "" when none. Logged.
    static std::string GetMacAddress();

    // A new random UUID (version 4) in its 36-character text form.
    static std::string NewUuid();

private:
    void RefreshWith(IDeviceInfo& device, std::function<void(std::string)> storeIdfa,
                     std::function<void()> onFinish);
};

}  // namespace tumbla
