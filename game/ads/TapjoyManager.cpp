/*
 * Turns the service's currency balance into player credit by polling. Once connected, a timer asks
 * for the balance each second; a balance of one or more is spent whole, and the answer to that
 * spend pays the player through OfferwallManager. spendAmount carries the sum from the balance
 * answer to the spend answer. A zero balance or a finished spend stops the polling, closing the
 * wall starts it again, and a failure restarts it after five seconds. Service events are queued to
 * the main thread, so the handlers run there and need no locks of their own.
 */
#include "game/ads/TapjoyManager.h"

#include "engine/base/DateTime.h"
#include "engine/base/EngineLog.h"
#include "engine/core/GameObject.h"
#include "game/ads/Loom.h"
#include "game/ads/OfferwallManager.h"
#include "game/core/TimerManager.h"
#include "game/net/AnalyticsUtil.h"
#include "services/offerwall/StandInOfferwall.h"

namespace tumbla {
namespace {

// Kept outside the component because the service is set before a manager exists.
std::shared_ptr<StandInBalanceOfferwall>& ServiceSlot() {
    static std::shared_ptr<StandInBalanceOfferwall> service;
    return service;
}

void Console(const std::string& handler, const std::string& text, LogSeverity severity = LogSeverity::Info) {
    EngineLog::Write(severity,
                     DateTime::Now().ToString("yyyy-MM-dd HH:mm:ss") + " [TagJoy] [" + handler + "] " + text);
}

}  // namespace

// The weak pointer means a placement never keeps the service alive. Once the service is gone, the
// queries return false and requests do nothing.
TJPlacement::TJPlacement(std::string n, std::weak_ptr<StandInBalanceOfferwall> s)
    : name(std::move(n)), service(std::move(s)) {}

bool TJPlacement::IsContentReady() const {
    auto s = service.lock();
    return s && s->IsContentReady(name);
}

void TJPlacement::RequestContent() {
    if (auto s = service.lock()) s->RequestContent(name);
}

bool TJPlacement::ShowContent() {
    auto s = service.lock();
    return s && s->ShowContent(name);
}

// Set this before the manager is enabled, since OnEnable subscribes to the service and gives it to
// new placements.
void TapjoyManager::SetService(std::shared_ptr<StandInBalanceOfferwall> service) {
    ServiceSlot() = std::move(service);
}
std::shared_ptr<StandInBalanceOfferwall> TapjoyManager::Service() {
    return ServiceSlot();
}

// The pointer belongs to the placements map, so callers must not delete it; an unknown name gives
// null.
TJPlacement* TapjoyManager::GetPlacement(const std::string& placementName) const {
    auto it = placements.find(placementName);
    return it == placements.end() ? nullptr : it->second.get();
}

void TapjoyManager::Start() {
    // Until this runs, the offerwall list finds no manager and shows the wall as loading.
    instance = this;
}

void TapjoyManager::Subscribe() {
    auto service = Service();
    if (!service) return;
    subscribed = true;
    const auto self = ComponentRef<TapjoyManager>::From(this);
    // Each callback comes from the service's thread: it only queues the
    // handler for the main thread, which finds the manager still alive or not.
    auto post = [self](auto handler) {
        Loom::QueueOnMainThread([self, handler] {
            // The flag is tested when the handler runs, not when it is queued, so events still
            // waiting at the time of Unsubscribe are dropped.
            if (TapjoyManager* m = self.Get(); m && m->subscribed) handler(*m);
        });
    };
    BalanceOfferwallListener l;
    l.onConnectSuccess = [post] { post([](TapjoyManager& m) { m.OnConnectSuccess(); }); };
    // The inner lambda copies the name: the reference may be dead by the time the main thread runs
    // the handler.
    l.onBalance = [post](const std::string& name, int32_t balance) {
        post([name, balance](TapjoyManager& m) { m.OnGetCurrencyBalanceResponse(name, balance); });
    };
    l.onBalanceFailure = [post](const std::string& error) {
        post([error](TapjoyManager& m) { m.OnGetCurrencyBalanceResponseFailure(error); });
    };
    l.onSpend = [post](const std::string& name, int32_t balance) {
        post([name, balance](TapjoyManager& m) { m.OnSpendCurrencyResponse(name, balance); });
    };
    l.onSpendFailure = [post](const std::string& error) {
        post([error](TapjoyManager& m) { m.OnSpendCurrencyResponseFailure(error); });
    };
    l.onRequestSuccess = [post](const std::string& p, bool available) {
        post([p, available](TapjoyManager& m) { m.OnRequestSuccess(p, available); });
    };
    l.onRequestFailure = [post](const std::string& p, const std::string& error) {
        post([p, error](TapjoyManager& m) { m.OnRequestFailure(p, error); });
    };
    l.onContentReady = [post](const std::string& p) { post([p](TapjoyManager& m) { m.OnContentReady(p); }); };
    l.onContentShow = [post](const std::string& p) { post([p](TapjoyManager& m) { m.OnContentShow(p); }); };
    l.onContentDismiss = [post](const std::string& p) {
        post([p](TapjoyManager& m) { m.OnContentDismiss(p); });
    };
    l.onEarnedCurrency = [post](const std::string& name, int32_t amount) {
        post([name, amount](TapjoyManager& m) { m.OnEarnedCurrency(name, amount); });
    };
    service->SetListener(std::move(l));
}

void TapjoyManager::Unsubscribe() {
    // Cleared even when there is no service, so that handlers already queued do nothing.
    subscribed = false;
    if (auto service = Service()) service->SetListener({});
}

void TapjoyManager::OnEnable() {
    Subscribe();
    // Placements survive a disable, so enabling again only adds the missing ones.
    for (const std::string& name : placementNames)
        if (!placements.contains(name)) placements[name] = std::make_shared<TJPlacement>(name, Service());
    TryConnect();
    const auto self = ComponentRef<TapjoyManager>::From(this);
    TimerManager::Start(
        kConnectChecker,
        [self] {
            // The minute timer has two uses: it retries a failed connection and, once connected,
            // asks again for content that is not ready.
            if (TapjoyManager* m = self.Get()) m->TryConnect();
        },
        0.0f, 60.0f, TimerManager::Endless);
    // Starting before the connection is made does no harm: the ticks skip the balance request
    // until the service is connected.
    StartBalanceChecker(0.0f);
}

void TapjoyManager::OnDisable() {
    Unsubscribe();
    TimerManager::Stop(kConnectChecker);
}

void TapjoyManager::OnDestroy() {
    TimerManager::Stop(kConnectChecker);
    StopBalanceChecker();
    // Another manager may have become the instance since; only its own entry is cleared.
    if (instance == this) instance = nullptr;
}

// When already connected this goes straight to the content requests. Otherwise they follow from
// OnConnectSuccess, once the service answers.
void TapjoyManager::TryConnect() {
    auto service = Service();
    if (!service) return;
    if (service->IsConnected()) {
        RequestContents();
        return;
    }
    Console("TryConnect", "[Tapjoy] [TryConnect]: 1...");
    service->Connect();
}

void TapjoyManager::RequestContents() {
    for (auto& [name, placement] : placements) {
        // This runs every minute while connected, so a placement that has its content must not
        // request it again.
        if (placement->IsContentReady()) continue;
        Console("RequestContents", "request content of " + name);
        placement->RequestContent();
    }
}

void TapjoyManager::StartBalanceChecker(float delay) {
    const auto self = ComponentRef<TapjoyManager>::From(this);
    TimerManager::Start(
        kBalanceChecker,
        [self] {
            TapjoyManager* m = self.Get();
            auto service = Service();
            if (m && service && service->IsConnected()) service->GetCurrencyBalance();
        },
        delay, 1.0f, TimerManager::Endless);
}

void TapjoyManager::StopBalanceChecker() {
    TimerManager::Stop(kBalanceChecker);
}

void TapjoyManager::OnConnectSuccess() {
    Console("OnConnectSuccess", "connected");
    RequestContents();
}

void TapjoyManager::OnGetCurrencyBalanceResponse(const std::string& currencyName, int32_t balance) {
    Console("OnGetCurrencyBalanceResponse",
            "currencyName: " + currencyName + ", balance: " + std::to_string(balance));
    if (balance >= 1) {
        // Stored before the spend is sent, because the answer handler pays this figure. With a
        // balance of 30, spendAmount becomes 30, 30 is spent, and the answer credits 30.
        spendAmount = balance;
        if (auto service = Service()) service->SpendCurrency(balance);
    } else {
        // Nothing is left to collect; OnContentDismiss starts the polling again.
        StopBalanceChecker();
    }
}

void TapjoyManager::OnGetCurrencyBalanceResponseFailure(const std::string& error) {
    Console("OnGetCurrencyBalanceResponseFailure", error, LogSeverity::Warning);
    // Replaces the one-second rhythm by a five-second pause, so a failing service is not asked
    // every second.
    StopBalanceChecker();
    StartBalanceChecker(5.0f);
    AnalyticsUtil::Log("tapjoy_balance_failure", "error", error);
}

// The balance in the answer is only logged; the payment comes from spendAmount.
void TapjoyManager::OnSpendCurrencyResponse(const std::string& currencyName, int32_t balance) {
    Console("OnSpendCurrencyResponse",
            "currencyName: " + currencyName + ", balance: " + std::to_string(balance));
    StopBalanceChecker();
    // The amount is paid once: a repeated answer finds it cleared.
    const int32_t amount = spendAmount;
    // Cleared before Credit, so code reached from there already sees zero. After a payment of 30,
    // a repeated answer reads 0 and fails the test below.
    spendAmount = 0;
    if (amount >= 1) OfferwallManager::Credit("tapjoy", amount, 1078);
}

void TapjoyManager::OnSpendCurrencyResponseFailure(const std::string& error) {
    Console("OnSpendCurrencyResponseFailure", error, LogSeverity::Warning);
    // A failed spend pays nothing. The sum is not lost to the polling, which reads the balance
    // afresh and sets spendAmount again.
    spendAmount = 0;
    StopBalanceChecker();
    StartBalanceChecker(5.0f);
    AnalyticsUtil::Log("tapjoy_spendbalance_failure", "error", error);
}

// A request can succeed and still bring no content. Nothing is retried here; the minute timer asks
// again.
void TapjoyManager::OnRequestSuccess(const std::string& placement, bool contentAvailable) {
    if (contentAvailable) {
        Console("OnRequestSuccess", placement + ": content available");
        return;
    }
    Console("OnRequestSuccess", placement + ": no content available");
    AnalyticsUtil::Log("tapjoy_request_success",
                       {{"name", placement}, {"error", std::string("no content available")}});
}

void TapjoyManager::OnRequestFailure(const std::string& placement, const std::string& error) {
    Console("OnRequestFailure", placement + ": " + error, LogSeverity::Warning);
    AnalyticsUtil::Log("tapjoy_request_fail", {{"name", placement}, {"error", error}});
}

void TapjoyManager::OnContentReady(const std::string& placement) {
    TJPlacement* p = GetPlacement(placement);
    // Readiness is asked again because the event was queued and may be out of date by now.
    if (p && p->IsContentReady()) {
        Console("OnContentReady", placement);
        return;
    }
    Console("OnContentReady", placement + ": no content available");
    AnalyticsUtil::Log("tapjoy_content_ready",
                       {{"name", placement}, {"error", std::string("no content available")}});
}

void TapjoyManager::OnContentShow(const std::string& placement) {
    Console("OnContentShow", placement);
    auto service = Service();
    if (service && service->IsConnected())
        if (TJPlacement* p = GetPlacement(placement)) p->RequestContent();
}

void TapjoyManager::OnContentDismiss(const std::string& placement) {
    Console("OnContentDismiss", placement);
    // The player may have earned currency in the wall, and the polling has usually stopped by now,
    // so it starts again after a second.
    StartBalanceChecker(1.0f);
}

// Only logs. The balance polling makes the payment, so a credit here would pay the same currency
// twice.
void TapjoyManager::OnEarnedCurrency(const std::string& currencyName, int32_t amount) {
    Console("OnEarnedCurrency", "currencyName: " + currencyName + ", amount: " + std::to_string(amount));
}

void TapjoyManager::ResetForTests() {
    instance = nullptr;
    ServiceSlot().reset();
}

}  // namespace tumbla
