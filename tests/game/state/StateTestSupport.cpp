/*
 * Puts the static state behind the player classes back to a known start around each test, and
 * builds a store with a value of every kind. SetUp and TearDown run the same reset, so a test
 * neither inherits state nor leaves it behind; the mirror is connected after the reset, which
 * therefore cannot drop it. The golden file test compares against this store, so its values have
 * to stay as they are.
 */
#include "StateTestSupport.h"

#include "game/core/EventCenter.h"
#include "game/core/GameClock.h"
#include "engine/base/Random.h"
#include "game/foundation/Log.h"
#include "game/core/TimerManager.h"
#include "game/state/ConfigSystem.h"
#include "game/state/TimeDownUitl.h"
#include "game/state/UserData.h"

namespace tumbla::test {

namespace {
void ResetAll() {
    UserData::ResetForTests();
    ConfigSystem::ResetForTests();
    TimerManager::ResetForTests();
    EventCenter::ResetForTests();
    GameClock::ResetForTests();
    TimeDownUitl::ResetForTests();
    // A fixed seed gives each test that draws from EngineRandom the same sequence on every run.
    EngineRandom::InitState(12345);
    Log::ResetForTests();
}
}  // namespace

void StateTest::SetUp() {
    ResetAll();
    UserData::SetServerMirror(mirror);
}

void StateTest::TearDown() {
    ResetAll();
}

AttrDic EveryKindStore() {
    AttrDic d;
    d[0] = int64_t{63'900'000'000};
    d[1] = int32_t{1234};
    d[2] = int32_t{-7};
    d[3] = std::monostate{};
    d[4] = 95.37f;
    d[5] = 2.5;
    d[6] = true;
    d[7] = std::string("text \xE2\x9C\x93");
    d[8] = DateTicks{638'000'000'000'000'000};
    d[9] = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{3, 0, -1, 2'147'483'647});
    d[10] = std::make_shared<std::vector<int32_t>>();
    d[11] = std::make_shared<std::deque<int32_t>>(std::deque<int32_t>{5, 4, 6, 0});
    d[12] = std::make_shared<std::deque<int32_t>>();
    auto account = std::make_shared<Account>();
    account->user_id = 42;
    account->authorization = "";
    account->udid = "0f8fad5b-d9cb-469f-a165-70867728950e";
    account->fbUserInfo.name = "Ann";
    account->withDrawInfo = WithDrawInfo{2.0f, "ann@example.org", "+1", 3, "5550100"};
    account->country = "US";
    d[13] = account;
    auto counter = std::make_shared<CounterInfo>();
    counter->launchTimes = 3;
    counter->enableFlyBuff = false;
    counter->coinLimit = 96.25f;
    counter->amazionLimit = 47;
    d[14] = counter;
    d[15] = std::make_shared<TimeInfo>(TimeInfo{638'000'000'000'000'000, 638'000'000'100'000'000});
    auto version = std::make_shared<VersionInfo>();
    version->versionName = "1.2.3";
    version->versionCode = 17;
    d[16] = version;
    // The length is given because the data starts with a zero byte: built from the literal alone,
    // the string would end there and be empty.
    d[17] = std::make_shared<OpaqueRecord>(OpaqueRecord{"SceneData", std::string("\x00\x01\xFFpayload", 10)});
    return d;
}

}  // namespace tumbla::test
