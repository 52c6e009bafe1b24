/*
 * Keeps named timers in an ordered list and advances them by the frame time. The three start calls
 * build a timer through Make and differ when the key is taken: drop the old timer, complete it
 * first, or wait in a queue. OnUpdate walks a copy of the list, counting down the delay and then
 * the interval, and runs the action and, after the last firing, the completion and Stop. Stop only
 * disarms a timer; a later visit by OnUpdate removes it, unless a queued timer has taken its slot.
 */
#include "game/core/TimerManager.h"

#include <algorithm>
#include <utility>

namespace tumbla {
namespace {

using TimerPtr = std::shared_ptr<TimerManager::Timer>;

struct Registry {
    // Insertion-ordered; a replaced key keeps its slot, a new key goes last.
    std::vector<std::pair<std::string, TimerPtr>> timerDic;
    std::deque<TimerPtr> timerQueue;
};

Registry& Reg() {
    static Registry registry;
    return registry;
}

// Linear search; the iterator is valid only until timerDic next changes.
auto FindSlot(const std::string& key) {
    auto& dic = Reg().timerDic;
    return std::find_if(dic.begin(), dic.end(), [&](const auto& p) { return p.first == key; });
}

}  // namespace

TimerManager::TimerPtr TimerManager::Make(const std::string& key, Action func, float delay, float timeSpace,
                                          int32_t loopNum, Action onCompleteFunc, bool isMulit) {
    auto t = std::make_shared<Timer>();
    t->key = key;
    t->func = std::move(func);
    t->delay = delay;
    t->timeSpace = timeSpace;
    t->loopNum = loopNum;
    t->onCompleteFunc = std::move(onCompleteFunc);
    // Overwritten when the interval clock starts; until then Find shows the full interval.
    t->time = timeSpace;
    t->isMulit = isMulit;
    return t;
}

TimerManager::TimerPtr TimerManager::Registered(const std::string& key) {
    auto it = FindSlot(key);
    return it == Reg().timerDic.end() ? nullptr : it->second;
}

void TimerManager::Register(TimerPtr timer) {
    auto it = FindSlot(timer->key);
    if (it != Reg().timerDic.end()) {
        it->second = std::move(timer);
    } else {
        std::string key = timer->key;
        Reg().timerDic.emplace_back(std::move(key), std::move(timer));
    }
}

void TimerManager::Unregister(const std::string& key) {
    auto it = FindSlot(key);
    if (it != Reg().timerDic.end()) Reg().timerDic.erase(it);
}

void TimerManager::Start(const std::string& key, Action func, float delay, float timeSpace, int32_t loopNum,
                         Action onCompleteFunc) {
    // Removing the old entry first puts the new timer last in the order; Register alone would
    // reuse the old slot.
    Unregister(key);
    Register(Make(key, std::move(func), delay, timeSpace, loopNum, std::move(onCompleteFunc), false));
}

void TimerManager::StartMulit(const std::string& key, Action func, float delay, float timeSpace,
                              int32_t loopNum, Action onCompleteFunc) {
    if (TimerPtr old = Registered(key)) {
        Action complete = std::move(old->onCompleteFunc);
        old->func = nullptr;
        // A tick in progress may still hold the old timer, and clearing this keeps its completion
        // from running twice.
        old->onCompleteFunc = nullptr;
        old->isStoped = true;
        // The key is free while the completion runs, but a timer the completion registers under it
        // is replaced by the Register below.
        Unregister(key);
        if (complete) complete();
    }
    Register(Make(key, std::move(func), delay, timeSpace, loopNum, std::move(onCompleteFunc), true));
}

void TimerManager::StartQuene(const std::string& key, Action func, float delay, float timeSpace,
                              int32_t loopNum, Action onCompleteFunc) {
    // The true flag lets Stop bring in the next waiter when this timer ends.
    TimerPtr t = Make(key, std::move(func), delay, timeSpace, loopNum, std::move(onCompleteFunc), true);
    if (Registered(key)) {
        Reg().timerQueue.push_back(std::move(t));
    } else {
        Register(std::move(t));
    }
}

void TimerManager::Stop(const std::string& key) {
    TimerPtr t = Registered(key);
    if (!t) return;
    t->func = nullptr;
    t->onCompleteFunc = nullptr;
    t->isStoped = true;
    auto& queue = Reg().timerQueue;
    if (t->isMulit && !queue.empty()) {
        // One queue for all keys: the first waiter takes its own key's slot.
        TimerPtr next = std::move(queue.front());
        queue.pop_front();
        Register(std::move(next));
    }
}

void TimerManager::PauseOrResume(const std::string& key, bool isPause) {
    if (TimerPtr t = Registered(key)) t->isPause = isPause;
}

void TimerManager::StopAll() {
    // Keys are copied first because Stop can register a waiter, which may grow timerDic and
    // invalidate a running iteration.
    std::vector<std::string> keys;
    for (const auto& [key, t] : Reg().timerDic) keys.push_back(key);
    for (const auto& key : keys) Stop(key);
}

void TimerManager::OnUpdate(float dt) {
    // Snapshot, visited last to first; timers registered during this tick wait for the next.
    const auto timeList = Reg().timerDic;
    for (auto i = timeList.size(); i-- > 0;) {
        const TimerPtr t = timeList[i].second;
        if (t->isStoped) {
            // By key: whatever is registered under it now leaves too.
            Unregister(t->key);
            continue;
        }
        // Skipping before any subtraction freezes both the delay and the interval.
        if (t->isPause) continue;
        if (t->delay > 0) {
            t->delay -= dt;
            if (t->delay > 0) continue;
        }
        if (!t->running) {
            t->running = true;
            // The delay is now zero or negative, and dt is added to cancel the subtraction below.
            // With delay 1, timeSpace 2 and ticks of 0.4, the delay ends at -0.2, time becomes 2.2
            // and then 1.8.
            t->time = t->timeSpace + t->delay + dt;
        }
        t->time -= dt;
        if (t->time > 0) continue;

        if (t->func) {
            Action f = t->func;  // the action may stop or replace its own timer
            f();
        }
        if (t->loopNum == Endless) {
            t->time = t->timeSpace;
        } else {
            // A count of 3 fires three times, going 2, 1, 0. A count of 0 skips the decrement and
            // completes after this one firing.
            if (t->loopNum > 0) {
                t->loopNum -= 1;
                // Long frames are caught up one firing per tick: with timeSpace 0.1 and time at
                // -0.25, the result is -0.15, so the next tick fires again.
                t->time += t->timeSpace;
            }
            if (t->loopNum <= 0) {
                if (t->onCompleteFunc) {
                    // Copied because the completion may stop its own key, which clears the stored
                    // function while it is still running.
                    Action complete = t->onCompleteFunc;
                    complete();
                }
                Stop(t->key);
            }
        }
    }
}

const TimerManager::Timer* TimerManager::Find(const std::string& key) {
    return Registered(key).get();
}
size_t TimerManager::Count() {
    // Includes stopped timers not yet removed, but not those waiting in the queue.
    return Reg().timerDic.size();
}
size_t TimerManager::QueueLength() {
    return Reg().timerQueue.size();
}

void TimerManager::ResetForTests() {
    // Drops registered and queued timers without running their completions.
    Reg() = Registry{};
}

}  // namespace tumbla
