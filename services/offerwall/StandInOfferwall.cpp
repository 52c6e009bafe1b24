/*
 * Acts out two offerwall services locally, timed by the clock passed in. The shared base owns the
 * wall, the completed tasks, the store file and the delayed work; the two services add their own
 * currency state through the OnTaskCompleted, OnWallClosed, WriteOwn and ReadOwn hooks. A request
 * queues work with After or an answer with Emit, and Advance runs the due work and hands the
 * answers to the callback thread. Without regular calls to Advance no listener hears anything, and
 * without a world no wall opens.
 */
#include "services/offerwall/StandInOfferwall.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "engine/base/AtomicFile.h"
#include "engine/base/EngineLog.h"
#include "engine/core/World.h"

namespace tumbla {
namespace {

bool IsHexKey(const std::string& key) {
    return key.size() == 8 && std::all_of(key.begin(), key.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

// Adds in 64 bits and then clamps, so the sum cannot wrap: 2147483640 + 37 gives 2147483647, and 5
// + -9 gives 0.
int32_t ClampedAdd(int32_t a, int64_t b) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(static_cast<int64_t>(a) + b, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

// The ids are what the store remembers as completed, so renaming one makes its task payable again.
std::vector<OfferwallTask> StandInOfferwallConfig::DefaultTasks() {
    return {
        {"puzzle-level-5", "Reach level 5 in a puzzle game", 37},
        {"short-survey", "Answer a short survey", 120},
        {"watch-trailer", "Watch a game trailer", 5},
        {"trial-week", "Start a free trial week", 1234},
    };
}

// --- Shared part ---------------------------------------------------------------

StandInOfferwallBase::StandInOfferwallBase(StandInOfferwallConfig c, Clock clk)
    : config(std::move(c)), clock(std::move(clk)) {}

// An open wall stays with the world (which may already be gone here).
StandInOfferwallBase::~StandInOfferwallBase() = default;

void StandInOfferwallBase::SetWorld(World* w) {
    world = w;
}

void StandInOfferwallBase::Note(const std::string& text) const {
    EngineLog::Write(LogSeverity::Info, "[OfferwallStandIn][" + config.name + "] " + text);
}

// A negative delay counts as 0, yet the work still waits for Advance. The running number keeps
// work with equal due times in the order it was asked for.
void StandInOfferwallBase::After(double seconds, std::function<void()> run) {
    timed.push_back({clock() + std::max(0.0, seconds), nextOrder++, std::move(run)});
}

// Queues the answer instead of calling it, so a listener is not entered from inside the request
// that caused it.
void StandInOfferwallBase::Emit(std::function<void()> callback) {
    if (callback) outgoing.push_back(std::move(callback));
}

// Due work is moved out of the list before it runs, because a step may call After and grow the
// list during the loop. Such new work waits for the next Advance, even with no delay.
void StandInOfferwallBase::Advance() {
    const double now = clock();
    std::vector<Timed> due;
    for (auto it = timed.begin(); it != timed.end();) {
        if (it->due <= now) {
            due.push_back(std::move(*it));
            it = timed.erase(it);
        } else {
            ++it;
        }
    }
    // When the clock has jumped past several due times, the work still runs in time order: 3.0
    // before 3.5.
    std::sort(due.begin(), due.end(), [](const Timed& a, const Timed& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (Timed& t : due) t.run();
    if (!outgoing.empty()) {
        std::vector<AdCallbackThread::Callback> batch;
        // The swap empties the queue, so each answer is delivered once. The batch holds answers
        // emitted since the last call as well as those from the work just run.
        batch.swap(outgoing);
        thread.Deliver(std::move(batch));
    }
}

bool StandInOfferwallBase::IsShowing() const {
    // Asks the world instead of keeping a flag, so a wall destroyed by other means also counts as
    // closed.
    return world && world->Resolve(parts.root) != nullptr;
}

// The service has to be owned by a shared_ptr; otherwise the weak pointer below is empty and the
// buttons do nothing.
bool StandInOfferwallBase::OpenWall() {
    if (!world || IsShowing()) return false;
    // The wall's buttons may outlive the service (a test's reset): they find it gone.
    std::weak_ptr<StandInOfferwallBase> self = weak_from_this();
    parts = OfferwallOverlay::Build(
        *world, config.name, config.currencyName, config.tasks,
        [self](size_t i) {
            if (auto s = self.lock()) s->CompleteTask(i);
        },
        [self] {
            if (auto s = self.lock()) s->CloseWall();
        });
    // Marks tasks completed in an earlier session as "Done" right after building.
    OfferwallOverlay::Refresh(*world, parts, completed, earned, config.currencyName);
    return true;
}

// Each task id pays once, and that holds across restarts because the completed list is stored. It
// returns false, with nothing changed, when no wall shows, the index is out of range or the task
// is done.
bool StandInOfferwallBase::CompleteTask(size_t index) {
    if (!IsShowing() || index >= config.tasks.size()) return false;
    const OfferwallTask& task = config.tasks[index];
    if (std::find(completed.begin(), completed.end(), task.id) != completed.end()) return false;
    completed.push_back(task.id);
    earned += task.reward;
    // Must come before the save: the service adds the reward to its own currency here, and one
    // write then holds the completed task and the money together.
    OnTaskCompleted(task.reward);
    SaveStore();
    Note("task " + task.id + " completed: +" + std::to_string(task.reward) + " " + config.currencyName);
    OfferwallOverlay::Refresh(*world, parts, completed, earned, config.currencyName);
    return true;
}

bool StandInOfferwallBase::CloseWall() {
    if (!IsShowing()) return false;
    world->Destroy(parts.root);
    // Cleared before the hook, so the wall's old handles are gone when the service reacts.
    parts = {};
    OnWallClosed();
    return true;
}

void StandInOfferwallBase::SaveStore() {
    if (config.storePath.empty()) return;
    nlohmann::json store = {{"completed", completed}, {"earned", earned}};
    // The service adds its own keys to the same object, so shared and own state reach the file in
    // one write.
    WriteOwn(store);
    if (auto r = AtomicFile::Write(config.storePath, store.dump(1)); !r)
        EngineLog::Write(LogSeverity::Error,
                         "[OfferwallStandIn][" + config.name + "] cannot write the store: " + r.error);
}

// Meant for the constructors of the two services, before anything is earned, as the ids read are
// appended to the completed list. A missing file is silent, while an unreadable one is logged and
// leaves the starting values.
void StandInOfferwallBase::LoadStore() {
    if (config.storePath.empty()) return;
    std::error_code ec;
    if (!std::filesystem::exists(config.storePath, ec)) return;
    std::string error;
    auto text = AtomicFile::Read(config.storePath, &error);
    nlohmann::json store = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!text || store.is_discarded() || !store.is_object()) {
        EngineLog::Write(LogSeverity::Error, "[OfferwallStandIn][" + config.name + "] the store " +
                                                 config.storePath + " cannot be read (" + error +
                                                 "); starting empty");
        return;
    }
    // Each field is checked by itself; one of the wrong type is passed over and the others still
    // load.
    if (auto c = store.find("completed"); c != store.end() && c->is_array())
        for (const auto& id : *c)
            if (id.is_string()) completed.push_back(id.get<std::string>());
    if (auto e = store.find("earned"); e != store.end() && e->is_number_integer())
        earned = std::max<int64_t>(0, e->get<int64_t>());
    ReadOwn(store);
}

// --- The first service: a balance to poll and spend ------------------------------

StandInBalanceOfferwall::StandInBalanceOfferwall(StandInOfferwallConfig c, Clock clk)
    : StandInOfferwallBase(std::move(c), std::move(clk)) {
    // Called here and not in the base constructor, where the virtual ReadOwn could not yet reach
    // this class's version.
    LoadStore();
}

void StandInBalanceOfferwall::SetListener(BalanceOfferwallListener l) {
    // Emit calls copy the callback they need, so answers already queued go to the old listener.
    // Delayed work reads the listener when it runs and so uses the new one.
    listener = std::move(l);
}

void StandInBalanceOfferwall::WriteOwn(nlohmann::json& store) const {
    store["balance"] = balance;
}

void StandInBalanceOfferwall::ReadOwn(const nlohmann::json& store) {
    if (auto b = store.find("balance"); b != store.end() && b->is_number_integer())
        balance = static_cast<int32_t>(
            std::clamp<int64_t>(b->get<int64_t>(), 0, std::numeric_limits<int32_t>::max()));
}

void StandInBalanceOfferwall::Connect() {
    // A repeated call, during the delay or after it, gets no second answer.
    if (connected || connecting) return;
    connecting = true;
    // Capturing this is enough, as the work sits in this object's own list and is run by its
    // Advance.
    After(config.latencySeconds, [this] {
        connecting = false;
        connected = true;
        Emit([l = listener.onConnectSuccess] {
            if (l) l();
        });
    });
}

// A placement moves from loading to ready after the delay. Asking again in either state is ignored
// without an answer; asking before the connection is up fails.
void StandInBalanceOfferwall::RequestContent(const std::string& placement) {
    if (!connected) {
        Emit([l = listener.onRequestFailure, placement] {
            if (l) l(placement, kNotConnected);
        });
        return;
    }
    if (IsContentReady(placement) || std::find(loading.begin(), loading.end(), placement) != loading.end())
        return;
    loading.push_back(placement);
    After(config.latencySeconds, [this, placement] {
        std::erase(loading, placement);
        ready.push_back(placement);
        // Success is queued before readiness, and the listener gets them in that order within one
        // batch.
        Emit([l = listener.onRequestSuccess, placement] {
            if (l) l(placement, true);
        });
        Emit([l = listener.onContentReady, placement] {
            if (l) l(placement);
        });
    });
}

bool StandInBalanceOfferwall::IsContentReady(const std::string& placement) const {
    return std::find(ready.begin(), ready.end(), placement) != ready.end();
}

// Readiness is tested first, so no wall is built for a placement that is not ready. If the wall
// does not open, the placement stays ready; once shown, it has to be requested again.
bool StandInBalanceOfferwall::ShowContent(const std::string& placement) {
    if (!IsContentReady(placement) || !OpenWall()) return false;
    std::erase(ready, placement);
    // Remembered so that closing the wall can name the placement it dismisses.
    showing = placement;
    Emit([l = listener.onContentShow, placement] {
        if (l) l(placement);
    });
    return true;
}

// Keeps two sums: the balance to spend, and what was earned since the last balance check. Tasks of
// 37 and 120 raise both by 157, but the next successful check resets the second.
void StandInBalanceOfferwall::OnTaskCompleted(int32_t reward) {
    balance = ClampedAdd(balance, reward);
    earnedSinceCheck = ClampedAdd(earnedSinceCheck, reward);
}

void StandInBalanceOfferwall::OnWallClosed() {
    Emit([l = listener.onContentDismiss, placement = showing] {
        if (l) l(placement);
    });
    // The queued answer has its own copy of the name, so clearing it here is harmless.
    showing.clear();
}

// Forced failures are used up one per call and are tested first, even while unconnected; the
// message then still names the missing connection.
void StandInBalanceOfferwall::GetCurrencyBalance() {
    if (failBalance > 0 || !connected) {
        if (failBalance > 0) --failBalance;
        Emit([l = listener.onBalanceFailure, connectedNow = connected] {
            if (l) l(connectedNow ? "Balance service unavailable" : kNotConnected);
        });
        return;
    }
    // Earnings are reported once, ahead of the balance that already includes them.
    if (earnedSinceCheck > 0) {
        Emit([l = listener.onEarnedCurrency, name = config.currencyName, amount = earnedSinceCheck] {
            if (l) l(name, amount);
        });
        earnedSinceCheck = 0;
    }
    Emit([l = listener.onBalance, name = config.currencyName, value = balance] {
        if (l) l(name, value);
    });
}

// The first reason that applies is reported: a forced failure, no connection, then the amount.
// With a balance of 37, spending 40 or 0 is refused and spending 30 leaves 7.
void StandInBalanceOfferwall::SpendCurrency(int32_t amount) {
    std::string error;
    if (failSpend > 0) {
        --failSpend;
        error = "Spend service unavailable";
    } else if (!connected) {
        error = kNotConnected;
    } else if (amount < 1 || amount > balance) {
        error = kTooLow;
    }
    if (!error.empty()) {
        Emit([l = listener.onSpendFailure, error] {
            if (l) l(error);
        });
        return;
    }
    // Taken off the store before the answer goes out.
    balance -= amount;
    SaveStore();
    Note("spent " + std::to_string(amount) + ", balance " + std::to_string(balance));
    // The answer carries the balance after the spending, fixed at this moment; later changes do
    // not alter it.
    Emit([l = listener.onSpend, name = config.currencyName, value = balance] {
        if (l) l(name, value);
    });
}

// --- The second service: credits handed over ------------------------------------

StandInCreditsOfferwall::StandInCreditsOfferwall(StandInOfferwallConfig c, Clock clk)
    : StandInOfferwallBase(std::move(c), std::move(clk)) {
    LoadStore();
}

void StandInCreditsOfferwall::SetListener(CreditsOfferwallListener l) {
    listener = std::move(l);
}

void StandInCreditsOfferwall::WriteOwn(nlohmann::json& store) const {
    store["pending"] = pending;
    store["totalCredits"] = total;
}

void StandInCreditsOfferwall::ReadOwn(const nlohmann::json& store) {
    if (auto p = store.find("pending"); p != store.end() && p->is_number_integer())
        pending = static_cast<int32_t>(
            std::clamp<int64_t>(p->get<int64_t>(), 0, std::numeric_limits<int32_t>::max()));
    if (auto t = store.find("totalCredits"); t != store.end() && t->is_number_integer())
        total = std::max<int64_t>(0, t->get<int64_t>());
}

// A bad key is logged and sends no answer to the listener. No state changes in that case, so a
// later call with a good key can still succeed.
void StandInCreditsOfferwall::Init(const std::string& appKey, const std::string& adUnit) {
    if (available || initialising) return;
    if (!IsHexKey(appKey)) {
        EngineLog::Write(LogSeverity::Error,
                         "[OfferwallStandIn][" + config.name +
                             "] the app key is not 8 hexadecimal characters; the wall stays unavailable");
        return;
    }
    Note("init for the ad unit " + adUnit);
    initialising = true;
    After(config.latencySeconds, [this] {
        initialising = false;
        available = true;
        Emit([l = listener.onAvailable] {
            if (l) l(true);
        });
    });
}

void StandInCreditsOfferwall::ShowOfferwall() {
    // The wall is tried once the service is available. 508 answers a call before that, and 509 one
    // where the wall did not open.
    if (!available || !OpenWall()) {
        Emit([l = listener.onShowFailed, avail = available] {
            if (l)
                l(avail ? 509 : 508,
                  avail ? "An offerwall is already showing" : "Offerwall is not available");
        });
        return;
    }
    Emit([l = listener.onOpened] {
        if (l) l();
    });
}

void StandInCreditsOfferwall::OnTaskCompleted(int32_t reward) {
    // Written to the file by the save that follows in CompleteTask.
    pending = ClampedAdd(pending, reward);
}

// Closing hands over no credits; the caller has to ask for them with GetOfferwallCredits.
void StandInCreditsOfferwall::OnWallClosed() {
    Emit([l = listener.onClosed] {
        if (l) l();
    });
}

void StandInCreditsOfferwall::GetOfferwallCredits() {
    // A forced failure is used up by this call, and the pending credits stay for the next one.
    if (failCredits > 0 || !available) {
        if (failCredits > 0) --failCredits;
        Emit([l = listener.onCreditsFailed, avail = available] {
            if (l)
                l(avail ? 1020 : 508, avail ? "Credits service unavailable" : "Offerwall is not available");
        });
        return;
    }
    // With nothing pending, the listener gets no answer at all, so a caller must not wait for one.
    if (pending < 1) return;
    // Handed over: cleared in the store before the answer goes out.
    const int32_t credits = pending;
    // The total counts credits handed over, not those pending. From zero, 157 pending reports
    // credits 157 and totalCredits 157; a later 5 reports 5 and 162.
    total += credits;
    pending = 0;
    SaveStore();
    Emit([l = listener.onCredited, credited = nlohmann::json{{"credits", credits}, {"totalCredits", total}}] {
        if (l) l(credited);
    });
}

}  // namespace tumbla
