/*
 * Ties a device refresh and a login report together through one small block of flags.
 * RefreshDeviceInfo raises a flag when the refresh calls back; ReadyToLogin polls that flag beside
 * a deadline timer, and whichever fires first sends the report. Callbacks hold the block weakly,
 * so they leave it alone once the instance is gone.
 */
#include "game/net/TarnAalyticsLogin.h"

#include <atomic>

#include "game/net/AndroidNative.h"
#include "game/net/TarnAnalytics.h"
#include "game/core/TimerManager.h"
#include "game/state/UserData.h"

namespace tumbla {

struct TarnAalyticsLogin::Shared {
    bool _isDeviceInfoRefresh = false;
    bool loginSent = false;
    bool running = false;
};

namespace {

// Numbers the instances so that their timer keys differ; stopping one instance's timers then
// leaves another's running.
std::atomic<uint64_t> nextInstance{0};

void SendLoginReport() {
    const auto account = UserData::AccountInfo();
    const Account a = account ? *account : Account{};
    TarnAnalytics::UserLogin(a.af_id, a.idfa, std::to_string(a.user_id), AndroidNative::GetVersionCode());
}

}  // namespace

TarnAalyticsLogin::TarnAalyticsLogin(IDeviceInfo& device)
    : device(device), shared(std::make_shared<Shared>()),
      key("TarnAalyticsLogin#" + std::to_string(nextInstance++)) {}

TarnAalyticsLogin::~TarnAalyticsLogin() {
    TimerManager::Stop(key + ".wait");
    TimerManager::Stop(key + ".deadline");
    TimerManager::Stop(key + ".end");
}

void TarnAalyticsLogin::RefreshDeviceInfo() {
    auto account = UserData::AccountInfo();
    if (!account) account = std::make_shared<Account>();
    std::weak_ptr<Shared> weak = shared;
    // The lambda owns the account, so the account is stored even if this object has died by then.
    Account::Refresh(account, device, [account, weak] {
        UserData::SetAccountInfo(account);
        if (auto s = weak.lock()) s->_isDeviceInfoRefresh = true;
    });
}

void TarnAalyticsLogin::ReadyToLogin() {
    // The refresh flag is not cleared here, so a refresh that finished earlier lets the report go
    // out at the first check.
    shared->loginSent = false;
    shared->running = true;
    const std::string base = key;
    std::weak_ptr<Shared> weak = shared;
    // Runs once: from the per-frame check or from the deadline.
    auto report = [weak, base] {
        auto s = weak.lock();
        // Guards against the deadline and the frame check both firing before the stops below take
        // effect.
        if (!s || s->loginSent) return;
        s->loginSent = true;
        TimerManager::Stop(base + ".wait");
        TimerManager::Stop(base + ".deadline");
        SendLoginReport();
        TimerManager::Start(
            base + ".end",
            [weak] {
                if (auto s2 = weak.lock()) s2->running = false;
            },
            kAfterLoginSeconds, 0.0f, 1);
    };
    TimerManager::Start(
        base + ".wait",
        [weak, report] {
            auto s = weak.lock();
            if (s && s->_isDeviceInfoRefresh) report();
        },
        0.0f, 0.0f, TimerManager::Endless);
    TimerManager::Start(base + ".deadline", report, kRefreshWaitSeconds, 0.0f, 1);
}

bool TarnAalyticsLogin::isDeviceInfoRefresh() const {
    return shared->_isDeviceInfoRefresh;
}

bool TarnAalyticsLogin::IsRunning() const {
    return shared->running;
}

}  // namespace tumbla
