#include "game/ads/IronsourceManager.h"

#include <algorithm>
#include <limits>

#include "engine/base/DateTime.h"
#include "engine/base/EngineLog.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/settings/Settings.h"
#include "game/ads/Loom.h"
#include "game/ads/OfferwallManager.h"
#include "game/core/TimerManager.h"
#include "game/net/AnalyticsUtil.h"
#include "services/offerwall/StandInOfferwall.h"

namespace tumbla {
namespace {

std::shared_ptr<StandInCreditsOfferwall>& ServiceSlot() {
    static std::shared_ptr<StandInCreditsOfferwall> service;
    return service;
}

// Nothing separates the time from the text, which is why callers start their text with a space.
void Console(const std::string& text, LogSeverity severity = LogSeverity::Info) {
    EngineLog::Write(severity, DateTime::Now().ToString("yyyy-MM-dd HH:mm:ss") + text);
}

// A whole number from the credited map (a number or a numeric string).
std::optional<int64_t> WholeOf(const nlohmann::json& map, const char* key) {
    auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_string()) {
        const std::string& s = it->get_ref<const std::string&>();
        // Digits only, so "-5", "1.5" and " 5" give no value. Eighteen digits at most stay below
        // the 64-bit limit of about 9.22e18, so stoll cannot overflow.
        if (s.empty() || s.size() > 18 ||
            !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        return std::stoll(s);
    }
    return std::nullopt;
}

// The remembered total, kept as text: the preferences' integers are 32-bit.
int64_t RememberedTotal() {
    const std::string text = PlayerPrefs::GetString(IronsourceManager::PREFS_TOTAL, "0");
    // Wraps the text in a small map to reuse WholeOf's checks; text that fails them counts as 0.
    auto value = WholeOf(nlohmann::json{{"t", text}}, "t");
    return value.value_or(0);
}

}  // namespace

void IronsourceManager::SetService(std::shared_ptr<StandInCreditsOfferwall> service) {
    ServiceSlot() = std::move(service);
}
std::shared_ptr<StandInCreditsOfferwall> IronsourceManager::Service() {
    return ServiceSlot();
}

bool IronsourceManager::IsOfferwallAvailable() {
    auto service = Service();
    return service && service->IsAvailable();
}

void IronsourceManager::ShowOfferwall() {
    if (auto service = Service()) service->ShowOfferwall();
}

void IronsourceManager::Start() {
    // Applied to a root object only; a child's lifetime follows its parent's.
    if (!OwnerTransform().Parent()) Owner().GetWorld().DontDestroyOnLoad(Owner());
}

void IronsourceManager::OnApplicationPause(bool paused) {
    Console(std::string(" [Ironsource] [OnApplicationPause] : ") + (paused ? "true" : "false"));
}

void IronsourceManager::Subscribe() {
    auto service = Service();
    if (!service) return;
    subscribed = true;
    const auto self = ComponentRef<IronsourceManager>::From(this);
    // Wraps a handler so that it runs later on the main thread. The component may be destroyed or
    // disabled while the task waits, so both are checked when it runs, and the event is dropped in
    // either case.
    auto post = [self](auto handler) {
        Loom::QueueOnMainThread([self, handler] {
            if (IronsourceManager* m = self.Get(); m && m->subscribed) handler(*m);
        });
    };
    CreditsOfferwallListener l;
    l.onAvailable = [post](bool can) { post([can](IronsourceManager& m) { m.OnOfferwallAvailable(can); }); };
    l.onOpened = [post] { post([](IronsourceManager& m) { m.OnOfferwallOpened(); }); };
    l.onClosed = [post] { post([](IronsourceManager& m) { m.OnOfferwallClosed(); }); };
    l.onShowFailed = [post](int32_t code, const std::string& text) {
        post([code, text](IronsourceManager& m) { m.OnOfferwallShowFailed(code, text); });
    };
    // The map is captured by value because the reference need not outlive the callback, while the
    // handler runs later.
    l.onCredited = [post](const nlohmann::json& credited) {
        post([credited](IronsourceManager& m) { m.OnOfferwallCredited(credited); });
    };
    l.onCreditsFailed = [post](int32_t code, const std::string& text) {
        post([code, text](IronsourceManager& m) { m.OnGetOfferwallCreditsFailed(code, text); });
    };
    service->SetListener(std::move(l));
}

void IronsourceManager::Unsubscribe() {
    // Cleared first, so tasks already queued do nothing even though the listener that queued them
    // is being replaced.
    subscribed = false;
    if (auto service = Service()) service->SetListener({});
}

void IronsourceManager::OnEnable() {
    // Subscribing comes before Init so that an availability event raised during Init is not
    // missed.
    Subscribe();
    Console(" [Ironsource] [OnEnable] : network-state tracking on, client-side callbacks on");
    Console(" [Ironsource] [OnEnable] : integration check: offerwall stand-in");
    if (auto service = Service()) service->Init(Settings::Global().GetString("sdk.offerwallAppKey"), kAdUnit);
    StartBalanceChecker(0.0f);
}

void IronsourceManager::OnDisable() {
    Unsubscribe();
    StopBalanceChecker();
}

// The timer's first run comes one interval after its start offset, hence the subtraction: a delay
// of 1 gives an offset of -299, and -299 + 300 is 1 second.
void IronsourceManager::StartBalanceChecker(float delay) {
    Console(" [Ironsource] [StartBalanceChecker] : delay: " + std::to_string(static_cast<int>(delay)));
    const auto self = ComponentRef<IronsourceManager>::From(this);
    // A first run about `delay` seconds from now, then every 5 minutes.
    TimerManager::Start(
        kBalanceChecker,
        [self] {
            IronsourceManager* m = self.Get();
            // The timer is started in OnEnable, possibly before the offerwall is available; until
            // then its runs do nothing.
            if (!m || !m->isInited) return;
            Console(" [Ironsource] [getOfferwallCredits]");
            if (auto service = Service()) service->GetOfferwallCredits();
        },
        delay - 300.0f, 300.0f, TimerManager::Endless);
}

void IronsourceManager::StopBalanceChecker() {
    Console(" [Ironsource] [StopBalanceChecker]");
    TimerManager::Stop(kBalanceChecker);
}

void IronsourceManager::OnOfferwallAvailable(bool canShow) {
    // Only the first availability starts a check at once. Later events, including "not available",
    // are just logged and leave isInited set.
    if (canShow && !isInited) {
        isInited = true;
        StartBalanceChecker(0.0f);
    }
    Console(std::string(" [Ironsource] [OfferwallAvailableEvent] : ") + (canShow ? "true" : "false"));
}

void IronsourceManager::OnOfferwallOpened() {
    Console(" [Ironsource] [OfferwallOpenedEvent]");
}

void IronsourceManager::OnOfferwallClosed() {
    Console(" [Ironsource] [OfferwallClosedEvent]");
    // Asks again a second after the wall closes, so what the player just earned does not wait for
    // the five-minute round.
    StartBalanceChecker(1.0f);
}

void IronsourceManager::OnOfferwallShowFailed(int32_t code, const std::string& description) {
    Console(" [Ironsource] [OfferwallShowFailedEvent]: error code :  " + std::to_string(code) +
                ", description : " + description,
            LogSeverity::Warning);
    AnalyticsUtil::Log("ironsource_offerwall_show_fail",
                       {{"error", std::to_string(code)}, {"description", description}});
}

void IronsourceManager::OnGetOfferwallCreditsFailed(int32_t code, const std::string& description) {
    Console(" [Ironsource] [GetOfferwallCreditsFailedEvent] code :  " + std::to_string(code) +
                ", description : " + description,
            LogSeverity::Warning);
    AnalyticsUtil::Log("ironsource_offerwall_balance_fail",
                       {{"error", std::to_string(code)}, {"description", description}});
}

// Pays the part of a report that the remembered total does not cover. Remembered 100, credits 50
// and totalCredits 120 pay min(50, 120 - 100) = 20 and store 120; the same report again pays
// nothing, as 120 <= 120. Without a readable total (-1) the credits are paid as they stand and
// nothing is remembered. A report that is not a map pays 0.
void IronsourceManager::OnOfferwallCredited(const nlohmann::json& credited) {
    const bool isMap = credited.is_object();
    const int64_t credits = isMap ? WholeOf(credited, "credits").value_or(0) : 0;
    const int64_t total = isMap ? WholeOf(credited, "totalCredits").value_or(-1) : -1;
    Console(" [Ironsource] [OfferwallCreditedEvent] : credits: " + std::to_string(credits) +
            ", totalCredits: " + (total >= 0 ? std::to_string(total) : std::string("?")));
    int64_t pay = credits;
    if (total >= 0) {
        const int64_t remembered = RememberedTotal();
        if (total <= remembered) {
            Console(" [Ironsource] [OfferwallCreditedEvent] : already paid up to " +
                        std::to_string(remembered) + "; nothing paid",
                    LogSeverity::Warning);
            return;
        }
        pay = std::min(pay, total - remembered);
        // Stored and saved before the payment: a stop between the two loses the credit, while the
        // other order could pay it twice.
        PlayerPrefs::SetString(PREFS_TOTAL, std::to_string(total));
        PlayerPrefs::Save();
    }
    // Keeps the cast to 32 bits in range: 3,000,000,000 becomes 2,147,483,647. Negative credits
    // become 0 and fail the test below.
    pay = std::clamp<int64_t>(pay, 0, std::numeric_limits<int32_t>::max());
    if (pay >= 1) OfferwallManager::Credit("ironsource", static_cast<int32_t>(pay), 1079);
}

void IronsourceManager::ResetForTests() {
    // Drops the service only; the remembered total stays in the preferences.
    ServiceSlot().reset();
}

}  // namespace tumbla
