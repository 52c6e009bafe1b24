// The lucky roulette's wheel turn and its prizes on the board: the token and
// coin rain, the saved-token release, the drift bottle and free time.

#include <algorithm>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"
#include "game/board/BoardDoors.h"
#include "game/board/DropWiget.h"
#include "game/board/ItemCreatArea.h"
#include "game/board/TNGameSystem.h"
#include "game/board/WaterFall.h"
#include "game/bonus/LuckyRoulette.h"
#include "game/bonus/LuckyRouletteDetail.h"
#include "game/core/ConstStr.h"
#include "game/core/EventCenter.h"
#include "game/core/EventID.h"
#include "game/core/GameSound.h"
#include "game/foundation/Log.h"
#include "game/state/UserData.h"
#include "game/ui/UIMainPanel.h"

namespace tumbla {

using namespace roulette_detail;

namespace {

constexpr const char* kTag = "LuckyRoulette";

using Done = std::function<void()>;

// Items of one worth still to fall; RainOf counts num down.
struct RainPair {
    int32_t worth = 0;
    int32_t num = 0;
};

void PostRewardLeft(ItemType type) {
    // Sends the current UserData::RewardNum, so callers update that first.
    EventCenter::PostDispatchEvent(EventID::ON_ADD_SLOTS_REWARD_NUM, SlotsLeftCoinNum{type, UserData::RewardNum});
}

// One kind of rain: a random entry per step, one item of its worth's tier
// (none for a worth the table does not hold, though the entry still counts
// down), kRainGap apart. Entries without items are dropped first: they
// would never count down to 0.
Routine RainOf(ItemType type, std::vector<RainPair> pairs, std::function<void(int32_t)> onUpdate) {
    std::erase_if(pairs, [](const RainPair& p) { return p.num <= 0; });
    if (pairs.empty()) co_return;
    int32_t left = 0;
    for (const RainPair& p : pairs) left += p.num;
    // The total goes out before the first item falls, so listeners start from the full number.
    UserData::RewardNum = left;
    UserData::RewardType = type == ItemType::Coin ? 1 : 0;
    PostRewardLeft(type);
    // The position of a worth in this table is the tier that Creat takes.
    const auto& table = type == ItemType::Coin ? ConstStr::CoinWorth : ConstStr::TokenWorth;
    while (!pairs.empty()) {
        // Picks among entries, whatever number of items each has left.
        const int i = EngineRandom::Range(0, static_cast<int>(pairs.size()));
        const auto tier = std::find(table.begin(), table.end(), pairs[i].worth);
        if (tier != table.end()) {
            // Without a factory nothing is made, yet the entry still counts down, so the rain ends
            // and the spin can finish.
            if (ItemCreatArea* factory = ItemCreatArea::instance)
                factory->Creat(type, static_cast<int32_t>(tier - table.begin()), DropSound::Silent);
        } else {
            Log::W(kTag, "no item is worth {0}: one rain item skipped", pairs[i].worth);
        }
        // Erased on reaching 0, so the entries left all hold at least one item and the loop ends
        // when the list is empty.
        if (--pairs[i].num <= 0) pairs.erase(pairs.begin() + i);
        --left;
        if (onUpdate) onUpdate(left);
        UserData::RewardNum -= 1;
        PostRewardLeft(type);
        co_await WaitSeconds{LuckyRoulette::kRainGap};
    }
}

Routine Rain(RouletteResult result, std::function<void(int32_t)> onUpdate, Done done) {
    // The parameters are taken by value because the coroutine outlives its caller's frame;
    // references could dangle after the first wait.
    std::vector<RainPair> tokens, coins;
    if (result.tokencoin_nums)
        for (const TokenCoinNum& t : *result.tokencoin_nums) tokens.push_back({t.coins, t.num});
    if (result.chipcoin_nums)
        for (const ChipCoinNum& c : *result.chipcoin_nums) coins.push_back({c.chips, c.num});
    // The two kinds fall one after the other and count separately: 3 tokens and 2 coins report 2,
    // 1, 0, then 1, 0. An empty list ends at once, and done still runs.
    co_await RainOf(ItemType::Token, std::move(tokens), onUpdate);
    co_await RainOf(ItemType::Coin, std::move(coins), onUpdate);
    done();
}

// The saved tokens leave the jar one by one from its spawn point.
Routine ReleaseSavedTokens(Done done) {
    const int32_t saved = UserData::SavedCoinNum();
    if (saved <= 0) {
        // Puts done off to a later frame, so it does not run inside the call that started the
        // prize.
        co_await NextFrame{};
        done();
        co_return;
    }
    // The length comes from the count at the start: 20 tokens give 3 s.
    PlayLoop(GameSound::RELEASE, static_cast<float>(saved) * LuckyRoulette::kReleaseGap);
    // Read afresh each time, so tokens saved during the release leave as well.
    while (UserData::SavedCoinNum() > 0) {
        ItemCreatArea* factory = ItemCreatArea::instance;
        if (!factory) {
            Log::E(kTag, "no item factory: {0} saved token(s) stay in the jar", UserData::SavedCoinNum());
            // Leaves only the loop: done below must still run, or OnPrizeDone would not clear the
            // running flag and no further spin would start.
            break;
        }
        if (GameObject* token = factory->Creat(ItemType::Token, 0, DropSound::Silent))
            if (TNGameSystem* board = TNGameSystem::Instance) board->SpwanSavedCoin(*token);
        // Taken even when Creat returns null, or the loop might not end.
        UserData::AddSavedCoinNum(-1);
        co_await WaitSeconds{LuckyRoulette::kReleaseGap};
    }
    done();
}

// Prize sequences run on the wheel, else on the item factory.
void RunPrize(Routine routine, const Done& done) {
    Component* host = LuckyRoulette::instance;
    // An inactive wheel is passed over as well as a missing one.
    if (!host || !host->IsActiveAndEnabled()) host = ItemCreatArea::instance;
    if (!host || !host->IsActiveAndEnabled()) {
        Log::E(kTag, "no board to pay the prize on");
        // The routine, which holds its own copy of done, is dropped unstarted here, so completion
        // has to be reported directly.
        done();
        return;
    }
    host->StartRoutine(std::move(routine));
}

}  // namespace

void LuckyRoulette::RouletteTo(RouletteType type, std::function<void()> onCompletion) {
    // Wraps a callback that may be empty, so the steps below call finish without testing it.
    Done finish = [onCompletion = std::move(onCompletion)] {
        if (onCompletion) onCompletion();
    };
    const int32_t slice = static_cast<int32_t>(type);
    // Slice 3 gives 135 + 1800 = 1935 degrees: five whole turns, then the 135 that cancel the
    // slice's own -135 placement.
    const float turn = kSliceDegrees * static_cast<float>(slice) + kFullTurns;
    S().wheelAngle = 0.0f;
    PlayLoop(GameSound::LOOPROULETTE, kSpinSeconds);
    LuckyRoulette* self = instance;
    GameObject* wheel = self ? self->content.Get() : nullptr;
    if (!wheel) {
        Log::E(kTag, "no wheel to turn: the prize comes after {0} s", kSpinSeconds);
        // Keeps the length of the turn and its final angle, so the prize still comes and
        // WheelAngle reads as after a real spin.
        Tweens::DelayedCall(kSpinSeconds, [finish, turn] {
            S().wheelAngle = turn;
            finish();
        });
        return;
    }
    // The tweens run on after this call and the objects may go meanwhile, so the callbacks hold
    // handles and look them up again instead of keeping pointers.
    const ObjectHandle wheelHandle = self->content, handHandle = self->hand;
    // A turn left over from before would write the rotation too. SetTarget below ties the turn to
    // this handle, so Kill can find it.
    Tween::Kill(wheelHandle);
    // The identity (w comes first): the turn is measured from slice 0 under the hand.
    wheel->transform.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (GameObject* hand = handHandle.Get()) {
        Tween::Kill(handHandle);
        hand->transform.SetLocalPosition(OutPos);
        // Starts at 5.5 s and lands at 5.7 s, shortly before the wheel stops at 6 s.
        Tweens::DOLocalMoveY(hand->transform, kHandDownY, kHandMoveSeconds).SetDelay(kHandDropDelay);
    }

    // After the pulse the hand goes back up; then the spin is over.
    auto handBack = [handHandle, finish] {
        GameObject* hand = handHandle.Get();
        // Each path has to reach finish; a missing hand skips the move but must not leave the spin
        // running.
        if (!hand) {
            finish();
            return;
        }
        Tweens::DOLocalMoveY(hand->transform, kHandUpY, kHandMoveSeconds).SetDelay(kHandBackDelay).OnComplete(finish);
    };
    auto pulse = [wheelHandle, slice, handBack] {
        PlayEffect(GameSound::SLOTS3);
        GameObject* w = wheelHandle.Get();
        Transform* piece = w ? w->transform.GetChild(slice) : nullptr;
        if (!piece) {
            Log::E(kTag, "the wheel has no slice {0}", slice);
            handBack();
            return;
        }
        // Two yoyo loops go up to the peak scale and back, so the slice ends at the size it had.
        Tweens::DOScale(*piece, kPulseScale, kPulseSeconds).SetLoops(2, LoopType::Yoyo).OnComplete(handBack);
    };
    // The turn is relative and goes on past 360 degrees: the wheel's angle is
    // tweened as a number and written as a rotation about its z axis.
    Tweens::Virtual(0.0f, turn, kSpinSeconds,
                    [wheelHandle](float degrees) {
                        // Written before the wheel is looked up, so the angle does not depend on
                        // it.
                        S().wheelAngle = degrees;
                        if (GameObject* w = wheelHandle.Get())
                            w->transform.SetLocalRotation(
                                glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f)));
                    })
        .SetTarget(wheelHandle)
        .OnComplete(pulse);
}

void LuckyRoulette::SetRewardType(const RouletteResult& result, std::function<void(int32_t)> onUpdate,
                                  std::function<void()> onCompletion) {
    // Copied into the routine and also handed to RunPrize, which calls it when there is no host.
    Done done = [onCompletion = std::move(onCompletion)] {
        if (onCompletion) onCompletion();
    };
    const RouletteType type = result.rouletteType();
    if (type != RouletteType::NOPrize) {
        PlayEffect(GameSound::SLOTSAWARD);
        if (UIMainPanel* main = UIMainPanel::Instance()) main->rouletteAgainFlag = false;
    } else if (UserData::RouletteNum() <= 0) {
        EventCenter::PostDispatchEvent(EventID::ROULETTEAGAIN);
    }
    switch (type) {
        case RouletteType::SavedCoins:
            RunPrize(ReleaseSavedTokens(done), done);
            break;
        case RouletteType::FreeTime:
            StartFreeTime();
            // Does not wait for the 30 s: OnPrizeDone may start the next spin while free time
            // runs, even before this call returns.
            done();
            break;
        case RouletteType::Tokens30:
            BoardSoundDoor::Get().Vibrate();
            RunPrize(Rain(result, std::move(onUpdate), done), done);
            break;
        case RouletteType::Tokens10:
            RunPrize(Rain(result, std::move(onUpdate), done), done);
            break;
        case RouletteType::Coins10: {
            // The collectors offer coin tiers while coins are in play; the
            // listener refreshes them itself only when the count goes up.
            CoinInSceneListener& coins = CoinInSceneListener::instance();
            // Read before the count is overwritten. From 4 to 10 the count goes up and the
            // listener refreshes the collectors; from 12 to 10 it does not, so the board is asked
            // here.
            const int32_t before = coins.coinCountInScene();
            coins.SetCoinCountInScene(10);
            if (before >= 10)
                if (TNGameSystem* board = TNGameSystem::Instance) board->RefreshRewardType();
            RunPrize(Rain(result, std::move(onUpdate), done), done);
            break;
        }
        case RouletteType::DriftBottle:
            if (ItemCreatArea* factory = ItemCreatArea::instance)
                factory->Creat(ItemType::Fruit, result.fruit_type, DropSound::Silent);
            else
                Log::E(kTag, "no item factory: drift bottle {0} is not made", result.fruit_type);
            PlayEffect(GameSound::DRIFTBOTTLE);
            // A single item with nothing to wait for; done runs even if no factory was there to
            // make it.
            done();
            break;
        // No prize lands here: nothing is paid, but done must run so that a waiting night or the
        // next spin can start.
        default:
            done();
            break;
    }
}

}  // namespace tumbla
