#pragma once
// Sequences the maker backend's login report after the device refresh.
// One instance lives with the login screen; destroying it stops its
// routine (a report already posted still completes).
//
// ReadyToLogin: waits, frame by frame, until the device refresh has
// finished or 4 seconds have passed, whichever comes first; then
// TarnAnalytics::UserLogin(account af_id, idfa, user id, version code);
// then 1 second, and the routine ends. Main thread only.

#include <memory>
#include <string>

#include "game/state/Account.h"

namespace tumbla {

class TarnAalyticsLogin {
public:
    static constexpr float kRefreshWaitSeconds = 4.0f;
    static constexpr float kAfterLoginSeconds = 1.0f;

    // `device` must outlive the refresh.
    explicit TarnAalyticsLogin(IDeviceInfo& device);
    ~TarnAalyticsLogin();
    TarnAalyticsLogin(const TarnAalyticsLogin&) = delete;
    TarnAalyticsLogin& operator=(const TarnAalyticsLogin&) = delete;

    // Refreshes the account's device fields, stores the account again and
    // sets the flag.
    void RefreshDeviceInfo();
    // Starts the login report routine (once per call).
    void ReadyToLogin();

    bool isDeviceInfoRefresh() const;
    // True while the routine runs (waiting or in its last second).
    bool IsRunning() const;

private:
    struct Shared;
    IDeviceInfo& device;
    std::shared_ptr<Shared> shared;
    std::string key;
};

}  // namespace tumbla
