/*
 * Builds the fixed world that the local-server tests run in and turns two callback-style draws
 * into plain return values. SetUp clears the static state, then pins the clocks, seeds the
 * generators and installs the scripted configuration, while TearDown clears the state again for
 * the next test. The reset has to come first, since the pinned values live in the same static
 * facades. Spin and Slot go through ShadowServerManager and copy out whatever its callback
 * delivers.
 */
#include "ServerTestSupport.h"

#include "engine/base/Random.h"
#include "game/core/EventCenter.h"
#include "game/core/GameClock.h"
#include "game/core/TimerManager.h"
#include "game/localserver/BehaviourUtil.h"
#include "game/localserver/NetTimeUtil.h"
#include "game/localserver/OnlineGameConfigSource.h"
#include "game/localserver/RandomHelper.h"
#include "game/localserver/RealtimeClock.h"
#include "game/localserver/ServerTimeUtil.h"
#include "game/localserver/ShadowServerData.h"
#include "game/localserver/ShadowServerManager.h"
#include "game/localserver/SlotsManager.h"
#include "game/state/ConfigSystem.h"
#include "game/state/TimeDownUitl.h"
#include "game/state/UserData.h"

namespace tumbla::test {

const char* const kTestGameConfig = R"({"ab_test":[],"default_result":[
    {"name":"roulette","value":[7,4,0,1]},
    {"name":"slots","value":[4,3,0,6]}]})";

namespace {
void ResetAll() {
    ShadowServerManager::ResetForTests();
    UserData::ResetForTests();
    ConfigSystem::ResetForTests();
    TimerManager::ResetForTests();
    EventCenter::ResetForTests();
    GameClock::ResetForTests();
    TimeDownUitl::ResetForTests();
    EngineRandom::InitState(12345);
}
}  // namespace

DateTime ServerTest::Start() {
    return DateTime(2026, 12, 23, 12, 0, 0, 0, DateTimeKind::Local);
}

void ServerTest::SetUp() {
    ResetAll();
    // The lambda reads the fixture's realtime at each call, so Advance moves this clock without
    // installing a new source.
    ShadowServer::RealtimeClock::SetSourceForTests([this] { return realtime; });
    ShadowServer::RandomHelper::SeedForTests(20261223);
    ShadowServer::NetTimeUtil::SetNetTimeForTests(Start());
    GameClock::SetGameTimeForTests(0.0);
    UseGameConfig(kTestGameConfig);
    // A limit of 97.99 equals 9799 chips, the top amount that the balance-mirroring test walks up
    // to.
    UserData::CounterInfo()->coinLimit = 97.99f;
    UserData::CounterInfo()->amazionLimit = 48;
}

void ServerTest::TearDown() {
    ResetAll();
}

void ServerTest::SetNow(DateTime t) {
    ShadowServer::NetTimeUtil::SetNetTimeForTests(t);
}

void ServerTest::UseGameConfig(const std::string& text) {
    ShadowServer::OnlineGameConfigSource::SetSource(std::make_shared<ShadowServer::BuiltInOnlineGameConfig>(text));
}

void ServerTest::Tick(float dt) {
    TimerManager::OnUpdate(dt);
}

RouletteResult Spin() {
    RouletteResult out;
    // The callback writes to a local by reference, so the answer has to arrive before this call
    // returns. It also dereferences data, so a response without a payload cannot be used here.
    ShadowServerManager::GetRouletteResult([&out](const ResponseData<RouletteResult>& r) { out = *r.data; });
    return out;
}

SlotsResult Slot() {
    SlotsResult out;
    ShadowServerManager::GetSlotsResult([&out](const ResponseData<SlotsResult>& r) { out = *r.data; });
    return out;
}

}  // namespace tumbla::test
