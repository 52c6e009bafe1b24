/*
 * Exercises the process-wide event center: handlers are added under an event id, and a post runs
 * them in the order they were added. Two ways of subscribing are covered, delegates that are
 * removed by an equal delegate and tokens that unsubscribe when they are dropped. Listener
 * components write to a shared log, so the tests can compare exact call orders, also when handlers
 * come and go during a dispatch or their objects die without unsubscribing. A last test checks the
 * lookup of token tiers.
 */
#include "game/core/EventCenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/AppHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/core/ConstStr.h"
#include "game/core/EventID.h"

namespace tumbla {
namespace {

// Logs its name and, if there is a payload, the number in it: name a with payload 7 gives "a:7",
// with no payload "a". The payload must hold an int, as any_cast throws on another type.
class Listener : public Component {
public:
    std::vector<std::string>* log = nullptr;
    std::string name;
    void OnEvent(const EventPayload& p) {
        log->push_back(name + (p.has_value() ? ":" + std::to_string(std::any_cast<int>(p)) : ""));
    }
    // Builds a new delegate on each call. Delegates compare by target and method, so one made
    // later can still remove one added earlier.
    NotificationDelegate Handler() { return NotificationDelegate::Bind(this, &Listener::OnEvent); }
};

class EventCenterTest : public ::testing::Test {
protected:
    void SetUp() override { EventCenter::ResetForTests(); }
    void TearDown() override { EventCenter::ResetForTests(); }
    // A listener component on its own object.
    Listener& Make(const std::string& name) {
        // The world owns the component, so the reference is good only until its object is
        // destroyed. The log pointer has to be set before the first event, since OnEvent uses it
        // unchecked.
        auto& l = host.GetWorld().CreateObject(name).AddComponent<Listener>();
        l.log = &log;
        l.name = name;
        return l;
    }
    TestHost host;
    std::vector<std::string> log;
};

TEST_F(EventCenterTest, HandlersRunInOrderAddedWithThePayload) {
    Listener &a = Make("a"), &b = Make("b");
    EventCenter::AddListener(EventID::UPDATECOIN, a.Handler());
    EventCenter::AddListener(EventID::UPDATECOIN, b.Handler());
    EventCenter::PostDispatchEvent(EventID::UPDATECOIN, 7);
    // Without a second argument the handlers get an empty payload, hence the bare names at the end
    // of the log.
    EventCenter::PostDispatchEvent(EventID::UPDATECOIN);
    EXPECT_EQ(log, (std::vector<std::string>{"a:7", "b:7", "a", "b"}));
    EventCenter::PostDispatchEvent(EventID::SHAKE);  // no handlers: nothing happens
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(EventCenterTest, RemovingAHandlerAddedTwiceLeavesOneSubscription) {
    Listener& a = Make("a");
    EventCenter::AddListener(EventID::UPDATECOIN, a.Handler());
    EventCenter::AddListener(EventID::UPDATECOIN, a.Handler());
    EventCenter::RemoveListener(EventID::UPDATECOIN, a.Handler());  // a fresh, equal delegate
    EXPECT_TRUE(EventCenter::HasEventListener(EventID::UPDATECOIN));
    // Two were added and one removed, so the handler runs once here, not twice and not zero times.
    EventCenter::PostDispatchEvent(EventID::UPDATECOIN);
    EXPECT_EQ(log, std::vector<std::string>{"a"});

    EventCenter::RemoveListener(EventID::UPDATECOIN, a.Handler());
    EXPECT_FALSE(EventCenter::HasEventListener(EventID::UPDATECOIN));
}

TEST_F(EventCenterTest, HandlersOfOtherObjectsOrMethodsAreNotEqual) {
    Listener &a = Make("a"), &b = Make("b");
    EventCenter::AddListener(1, a.Handler());
    EventCenter::RemoveListener(1, b.Handler());
    // The target is right but the method identity is not, so nothing is removed. The null function
    // does not matter, as this delegate is only compared and never called.
    EventCenter::RemoveListener(1, NotificationDelegate::Make(&a, "OnEvent", nullptr));
    EXPECT_TRUE(EventCenter::HasEventListener(1));
    // With no handler given, the whole event is cleared.
    EventCenter::RemoveListener(1);
    EXPECT_FALSE(EventCenter::HasEventListener(1));
}

TEST_F(EventCenterTest, ChainIsCapturedWhenDispatchStarts) {
    Listener& late = Make("late");
    const int owner = 0;
    auto self = NotificationDelegate::Make(&owner, "self", nullptr);
    // A handler that unsubscribes itself and subscribes another one.
    self = NotificationDelegate::Make(&owner, "self", [&](const EventPayload&) {
        log.push_back("self");
        // Owner and name are enough to match the handler being run; its function takes no part in
        // the comparison, so null will do.
        EventCenter::RemoveListener(5, NotificationDelegate::Make(&owner, "self", nullptr));
        EventCenter::AddListener(5, late.Handler());
    });
    Listener& after = Make("after");
    EventCenter::AddListener(5, self);
    EventCenter::AddListener(5, after.Handler());
    EventCenter::PostDispatchEvent(5);
    // The running dispatch keeps the chain it began with: after still runs although self was
    // removed before it, and late is not called yet. The next post uses the changed chain, without
    // self and with late at the end.
    EXPECT_EQ(log, (std::vector<std::string>{"self", "after"}));
    log.clear();
    EventCenter::PostDispatchEvent(5);
    EXPECT_EQ(log, (std::vector<std::string>{"after", "late"}));
}

TEST_F(EventCenterTest, ADestroyedComponentThatNeverUnsubscribedIsNeverCalledAndIsDropped) {
    Listener& gone = Make("gone");
    Listener& stays = Make("stays");
    EventCenter::AddListener(EventID::SHAKE, gone.Handler());
    EventCenter::AddListener(EventID::SHAKE, stays.Handler());
    EventCenter::AddListener(EventID::UPDATECOIN, gone.Handler());
    host.GetWorld().Destroy(gone.Owner());
    host.Step();  // the sweep: the component's memory is gone from here on
    // The first handler's target is already freed, so the dispatch has to skip it without touching
    // it and still reach the second.
    EventCenter::PostDispatchEvent(EventID::SHAKE);
    EventCenter::PostDispatchEvent(EventID::UPDATECOIN);
    EXPECT_EQ(log, std::vector<std::string>{"stays"});
    EXPECT_FALSE(EventCenter::HasEventListener(EventID::UPDATECOIN)) << "its only handler went with it";
    EXPECT_TRUE(EventCenter::HasEventListener(EventID::SHAKE));
}

TEST_F(EventCenterTest, ComponentsOfAWorldThatWasTornDownAreNeverCalled) {
    // A world that goes without running OnDestroy (the end of a run).
    auto other = std::make_unique<TestHost>();
    auto& l = other->GetWorld().CreateObject("l").AddComponent<Listener>();
    l.log = &log;
    // The center outlives the other world and gets no unsubscribe call, so it has to find out by
    // itself that the target is gone.
    EventCenter::AddListener(EventID::SHAKE, l.Handler());
    other.reset();
    EventCenter::PostDispatchEvent(EventID::SHAKE);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(EventCenter::HasEventListener(EventID::SHAKE));
}

TEST_F(EventCenterTest, ASubscriptionLastsAsLongAsItsTokenIsHeld) {
    int calls = 0;
    {
        EventSubscription s = EventCenter::Subscribe(EventID::TICKS, [&](const EventPayload&) { ++calls; });
        // The move empties s, which leaves a single token to unsubscribe when the scope ends.
        EventSubscription moved = std::move(s);
        EXPECT_FALSE(s.Active());
        EventCenter::PostDispatchEvent(EventID::TICKS);
        EXPECT_EQ(calls, 1) << "a moved token is still one subscription";
    }
    // The scope has closed and moved went with it, so this post finds no handler and the count
    // stays at 1.
    EventCenter::PostDispatchEvent(EventID::TICKS);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(EventCenter::HasEventListener(EventID::TICKS));
    // A token that outlives a reset of the center lets go quietly.
    EventSubscription late = EventCenter::Subscribe(EventID::TICKS, [&](const EventPayload&) { ++calls; });
    EventCenter::ResetForTests();
    late.Reset();
    EXPECT_FALSE(late.Active());
}

TEST_F(EventCenterTest, DroppingATokenDuringADispatchStopsItAtOnceAndANewOneWaitsForTheNext) {
    // The first handler lets go of the second's holder (say, it closes a
    // panel that owns it) and subscribes a third one.
    auto holder = std::make_unique<EventSubscription>();
    EventSubscription third;
    EventSubscription first = EventCenter::Subscribe(5, [&](const EventPayload&) {
        log.push_back("first");
        holder.reset();
        // Subscribes only once: in the second dispatch third is already active, and resetting the
        // empty holder does nothing.
        if (!third.Active())
            third = EventCenter::Subscribe(5, [&](const EventPayload&) { log.push_back("third"); });
    });
    *holder = EventCenter::Subscribe(5, [&](const EventPayload&) { log.push_back("second"); });
    EventCenter::PostDispatchEvent(5);
    // The second handler was in the chain when the dispatch began, yet dropping its token stops it
    // before its turn. The third came in during the dispatch and first runs in the next one.
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    log.clear();
    EventCenter::PostDispatchEvent(5);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));
}

// The tier is the zero-based place of a worth in the list: 1 is at 0, 25 at 2 and 500 at 4. A
// worth that is not listed, such as 3, gives no value rather than the nearest tier.
TEST(ConstStr, TokenWorthPositionIsTheTier) {
    EXPECT_EQ(ConstStr::TokenTierOf(25), 2);
    EXPECT_EQ(ConstStr::TokenTierOf(1), 0);
    EXPECT_EQ(ConstStr::TokenTierOf(500), 4);
    EXPECT_FALSE(ConstStr::TokenTierOf(3).has_value());
}

}  // namespace
}  // namespace tumbla
