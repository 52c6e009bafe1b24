#include "game/core/EventCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/ConstStr.h"
#include "game/core/EventID.h"

namespace tumbla {
namespace {

struct Listener {
    std::vector<std::string>* log = nullptr;
    std::string name;
    void OnEvent(const EventPayload& p) {
        log->push_back(name + (p.has_value() ? ":" + std::to_string(std::any_cast<int>(p)) : ""));
    }
    NotificationDelegate Handler() { return NotificationDelegate::Bind(this, &Listener::OnEvent); }
};

class EventCenterTest : public ::testing::Test {
protected:
    void SetUp() override { EventCenter::ResetForTests(); }
    void TearDown() override { EventCenter::ResetForTests(); }
    std::vector<std::string> log;
};

TEST_F(EventCenterTest, HandlersRunInOrderAddedWithThePayload) {
    Listener a{&log, "a"}, b{&log, "b"};
    EventCenter::AddListener(EventID::UPDATECOIN, a.Handler());
    EventCenter::AddListener(EventID::UPDATECOIN, b.Handler());
    EventCenter::PostDispatchEvent(EventID::UPDATECOIN, 7);
    EventCenter::PostDispatchEvent(EventID::UPDATECOIN);
    EXPECT_EQ(log, (std::vector<std::string>{"a:7", "b:7", "a", "b"}));
    EventCenter::PostDispatchEvent(EventID::SHAKE);  // no handlers: nothing happens
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(EventCenterTest, RemovingAHandlerAddedTwiceLeavesOneSubscription) {
    Listener a{&log, "a"};
    EventCenter::AddListener(EventID::UPDATECOIN, a.Handler());
    EventCenter::AddListener(EventID::UPDATECOIN, a.Handler());
    EventCenter::RemoveListener(EventID::UPDATECOIN, a.Handler());  // a fresh, equal delegate
    EXPECT_TRUE(EventCenter::HasEventListener(EventID::UPDATECOIN));
    EventCenter::PostDispatchEvent(EventID::UPDATECOIN);
    EXPECT_EQ(log, std::vector<std::string>{"a"});

    EventCenter::RemoveListener(EventID::UPDATECOIN, a.Handler());
    EXPECT_FALSE(EventCenter::HasEventListener(EventID::UPDATECOIN));
}

TEST_F(EventCenterTest, HandlersOfOtherObjectsOrMethodsAreNotEqual) {
    Listener a{&log, "a"}, b{&log, "b"};
    EventCenter::AddListener(1, a.Handler());
    EventCenter::RemoveListener(1, b.Handler());
    EventCenter::RemoveListener(1, NotificationDelegate::Make(&a, "OnEvent", nullptr));
    EXPECT_TRUE(EventCenter::HasEventListener(1));
    EventCenter::RemoveListener(1);
    EXPECT_FALSE(EventCenter::HasEventListener(1));
}

TEST_F(EventCenterTest, ChainIsCapturedWhenDispatchStarts) {
    Listener late{&log, "late"};
    const int owner = 0;
    auto self = NotificationDelegate::Make(&owner, "self", nullptr);
    // A handler that unsubscribes itself and subscribes another one.
    self = NotificationDelegate::Make(&owner, "self", [&](const EventPayload&) {
        log.push_back("self");
        EventCenter::RemoveListener(5, NotificationDelegate::Make(&owner, "self", nullptr));
        EventCenter::AddListener(5, late.Handler());
    });
    Listener after{&log, "after"};
    EventCenter::AddListener(5, self);
    EventCenter::AddListener(5, after.Handler());
    EventCenter::PostDispatchEvent(5);
    EXPECT_EQ(log, (std::vector<std::string>{"self", "after"}));
    log.clear();
    EventCenter::PostDispatchEvent(5);
    EXPECT_EQ(log, (std::vector<std::string>{"after", "late"}));
}

TEST(ConstStr, TokenWorthPositionIsTheTier) {
    EXPECT_EQ(ConstStr::TokenTierOf(25), 2);
    EXPECT_EQ(ConstStr::TokenTierOf(1), 0);
    EXPECT_EQ(ConstStr::TokenTierOf(500), 4);
    EXPECT_FALSE(ConstStr::TokenTierOf(3).has_value());
}

}  // namespace
}  // namespace tumbla
