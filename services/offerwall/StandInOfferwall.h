#pragma once
// The two offerwall services the game pays energy from, standing in for the
// published SDKs: each opens a task list in the game window
// (OfferwallOverlay.h) where the player completes tasks worth some of the
// service's virtual currency, and each keeps that currency in its own
// backend store, a file in the data folder, so nothing earned is lost when
// the game closes before it has collected it.
//
// - StandInBalanceOfferwall (the first service): connects, loads the content
//   of named placements, shows a placement's wall, and keeps a currency
//   balance that the game polls (GetCurrencyBalance) and spends
//   (SpendCurrency). A spend takes the amount off the stored balance before
//   it answers, and a spend above the balance fails: the same units can
//   never be spent twice.
// - StandInCreditsOfferwall (the second service): initialises with an app
//   key, reports the wall available, shows it, and on GetOfferwallCredits
//   hands over the credits earned since the last hand-over together with
//   the running total of every credit ever handed over. The hand-over
//   clears the pending credits in the store before the answer goes out.
//
// Determinism: delays count the clock given at construction (the game's
// stepped clock), never a sleep.
//
// Made with std::make_shared: the open wall's buttons hold a weak reference.
//
// Threads: every public call is a main-thread call. The listener's callbacks
// run on the service's own worker thread (services/ads/AdCallbackThread.h),
// delivered during Advance, as a real SDK's callbacks arrive off the main
// thread; they must only hand work to the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Handles.h"
#include "services/ads/AdCallbackThread.h"
#include "services/offerwall/OfferwallOverlay.h"

namespace tumbla {

class World;

struct StandInOfferwallConfig {
    std::string name = "Offerwall";  // shown on the wall
    std::string currencyName = "Tokens";
    double latencySeconds = 1.0;  // connect or initialise, and each content load
    std::vector<OfferwallTask> tasks = DefaultTasks();
    // The backend's store file; empty keeps everything in memory only.
    std::string storePath;

    static std::vector<OfferwallTask> DefaultTasks();
};

class StandInOfferwallBase : public std::enable_shared_from_this<StandInOfferwallBase> {
public:
    using Clock = std::function<double()>;  // seconds, any origin

    StandInOfferwallBase(StandInOfferwallConfig config, Clock clock);
    virtual ~StandInOfferwallBase();
    StandInOfferwallBase(const StandInOfferwallBase&) = delete;
    StandInOfferwallBase& operator=(const StandInOfferwallBase&) = delete;

    // The world the wall opens in; nullptr: shows fail.
    void SetWorld(World* world);
    // Runs what is due on the clock and delivers the callbacks. Once a frame.
    void Advance();

    bool IsShowing() const;
    // Completes the task at `index` of the open wall (its row's button).
    // False when no wall is open, the index is out of range or the task is
    // already done.
    bool CompleteTask(size_t index);
    // The close button; false when no wall is open.
    bool CloseWall();

    const StandInOfferwallConfig& Config() const { return config; }
    const std::vector<std::string>& CompletedTasks() const { return completed; }
    // Currency earned by tasks on this wall, ever.
    int64_t Earned() const { return earned; }
    ObjectHandle Overlay() const { return parts.root; }
    std::thread::id CallbackThreadId() const { return thread.WorkerId(); }

protected:
    void After(double seconds, std::function<void()> run);
    void Emit(std::function<void()> callback);
    // Opens the wall; false without a world or when one is open.
    bool OpenWall();
    void SaveStore();
    void LoadStore();
    void Note(const std::string& text) const;

    // The service's own part of the store, and what a completed task and a
    // closed wall do to it.
    virtual void WriteOwn(nlohmann::json& store) const = 0;
    virtual void ReadOwn(const nlohmann::json& store) = 0;
    virtual void OnTaskCompleted(int32_t reward) = 0;
    virtual void OnWallClosed() = 0;

    StandInOfferwallConfig config;

private:
    struct Timed {
        double due;
        uint64_t order;
        std::function<void()> run;
    };

    Clock clock;
    World* world = nullptr;
    std::vector<Timed> timed;
    std::vector<AdCallbackThread::Callback> outgoing;
    AdCallbackThread thread;
    uint64_t nextOrder = 0;
    std::vector<std::string> completed;
    int64_t earned = 0;
    OfferwallOverlayParts parts;
};

// The first service's events, as its SDK reports them.
struct BalanceOfferwallListener {
    std::function<void()> onConnectSuccess;
    std::function<void(const std::string& placement, bool contentAvailable)> onRequestSuccess;
    std::function<void(const std::string& placement, const std::string& error)> onRequestFailure;
    std::function<void(const std::string& placement)> onContentReady;
    std::function<void(const std::string& placement)> onContentShow;
    std::function<void(const std::string& placement)> onContentDismiss;
    std::function<void(const std::string& currencyName, int32_t balance)> onBalance;
    std::function<void(const std::string& error)> onBalanceFailure;
    std::function<void(const std::string& currencyName, int32_t balance)> onSpend;
    std::function<void(const std::string& error)> onSpendFailure;
    std::function<void(const std::string& currencyName, int32_t amount)> onEarnedCurrency;
};

class StandInBalanceOfferwall final : public StandInOfferwallBase {
public:
    static constexpr const char* kTooLow = "Balance too low";
    static constexpr const char* kNotConnected = "Not connected";

    StandInBalanceOfferwall(StandInOfferwallConfig config, Clock clock);

    void SetListener(BalanceOfferwallListener listener);
    // Connects after the latency (once; later calls while connected do nothing).
    void Connect();
    bool IsConnected() const { return connected; }
    // Loads the placement's content after the latency (needs a connection).
    void RequestContent(const std::string& placement);
    bool IsContentReady(const std::string& placement) const;
    // Opens the placement's wall when its content is ready; the content is
    // used up by the show.
    bool ShowContent(const std::string& placement);
    void GetCurrencyBalance();
    void SpendCurrency(int32_t amount);

    int32_t Balance() const { return balance; }
    // The next `count` balance requests (or spends) fail (tests).
    void FailNextBalanceRequests(int count) { failBalance = count; }
    void FailNextSpends(int count) { failSpend = count; }

private:
    void WriteOwn(nlohmann::json& store) const override;
    void ReadOwn(const nlohmann::json& store) override;
    void OnTaskCompleted(int32_t reward) override;
    void OnWallClosed() override;

    BalanceOfferwallListener listener;
    bool connected = false;
    bool connecting = false;
    std::vector<std::string> ready;
    std::vector<std::string> loading;
    std::string showing;
    int32_t balance = 0;
    int32_t earnedSinceCheck = 0;
    int failBalance = 0;
    int failSpend = 0;
};

// The second service's events, as its SDK reports them. The credited map
// holds "credits" (since the last hand-over) and "totalCredits" (every
// credit ever handed over), both whole numbers.
struct CreditsOfferwallListener {
    std::function<void(bool available)> onAvailable;
    std::function<void()> onOpened;
    std::function<void()> onClosed;
    std::function<void(int32_t code, const std::string& description)> onShowFailed;
    std::function<void(const nlohmann::json& credited)> onCredited;
    std::function<void(int32_t code, const std::string& description)> onCreditsFailed;
};

class StandInCreditsOfferwall final : public StandInOfferwallBase {
public:
    StandInCreditsOfferwall(StandInOfferwallConfig config, Clock clock);

    void SetListener(CreditsOfferwallListener listener);
    // `appKey`: 8 hexadecimal characters; anything else is refused with a
    // log line and the wall never becomes available.
    void Init(const std::string& appKey, const std::string& adUnit);
    bool IsAvailable() const { return available; }
    void ShowOfferwall();
    // Hands over the pending credits (nothing is reported when none are pending).
    void GetOfferwallCredits();

    int32_t PendingCredits() const { return pending; }
    int64_t TotalCredits() const { return total; }
    void FailNextCreditRequests(int count) { failCredits = count; }

private:
    void WriteOwn(nlohmann::json& store) const override;
    void ReadOwn(const nlohmann::json& store) override;
    void OnTaskCompleted(int32_t reward) override;
    void OnWallClosed() override;

    CreditsOfferwallListener listener;
    bool initialising = false;
    bool available = false;
    int32_t pending = 0;
    int64_t total = 0;
    int failCredits = 0;
};

}  // namespace tumbla
