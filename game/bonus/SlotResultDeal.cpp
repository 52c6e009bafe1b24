/*
 * Plays out a slot result on the board. SetSlotRewardType sorts the result into win or loss, then
 * a win pushes everything and builds a tower, drops a card, or has Shower rain the won tokens and
 * coins. The caller's completion callback is wrapped in done, which each branch either calls
 * directly or hands to the push or shower to call at its end. Baffles or pins moved for a shower
 * are put back by that same end callback.
 */
#include "game/bonus/SlotResultDeal.h"

#include <memory>

#include "engine/base/Random.h"
#include "game/board/BoardDoors.h"
#include "game/board/DropWiget.h"
#include "game/board/ItemCreatArea.h"
#include "game/board/TNGameSystem.h"
#include "game/board/WaterFall.h"
#include "game/core/EventCenter.h"
#include "game/core/EventID.h"
#include "game/core/GameSound.h"
#include "game/foundation/Log.h"
#include "game/presentation/SoundManager.h"
#include "game/state/UserData.h"
#include "game/ui/UIMainPanel.h"

namespace tumbla {
namespace {

constexpr const char* kTag = "SlotResultDeal";

void Play(const char* name) {
    if (SoundManager* s = SoundManager::Instance()) s->PlayEffect(name);
}

void PlayLoop(const char* name, float seconds) {
    if (SoundManager* s = SoundManager::Instance()) s->PlayLoopEffect(name, seconds);
}

int32_t Total(const auto& list) {
    int32_t n = 0;
    // A missing list counts as 0 and negative entries are ignored: 50, -5 and 10 give 60.
    if (list)
        for (const auto& e : *list) n += e.num > 0 ? e.num : 0;
    return n;
}

void RefreshCollectors() {
    if (TNGameSystem* board = TNGameSystem::Instance) board->RefreshRewardType();
}

void Baffles(bool up) {
    if (TNGameSystem* board = TNGameSystem::Instance) board->RaiseBaffle(up);
}

void ShowGuideOnce() {
    auto counter = UserData::CounterInfo();
    if (!counter || counter->shakeGuideStep != 0) return;
    // The step is saved before the guide is shown, so the guide appears once per saved counter.
    counter->shakeGuideStep = 1;
    UserData::SetCounterInfo(counter);
    BoardBoostsDoor::Get().ShowShakeGuide();
}

}  // namespace

SlotResultDeal& SlotResultDeal::Instance() {
    static SlotResultDeal deal;
    return deal;
}

int32_t SlotResultDeal::GetTowerIndex(const SlotsResult& result) {
    // Only the first entry of each list is looked at, tokens before chips. A first token count of
    // 90 gives tower 1; an unlisted token count with a first chip count of 60 falls through to
    // tower 5. With no match in either list the tower is picked at random.
    if (result.tokencoin_nums && !result.tokencoin_nums->empty()) {
        switch (result.tokencoin_nums->front().num) {
            case 144: return 0;
            case 90: return 1;
            case 180: return 2;
            case 214: return 3;
            default: break;
        }
    }
    if (result.chipcoin_nums && !result.chipcoin_nums->empty()) {
        switch (result.chipcoin_nums->front().num) {
            case 112: return 4;
            case 60: return 5;
            case 102: return 6;
            case 72: return 7;
            default: break;
        }
    }
    return EngineRandom::Range(0, kRandomTowers);
}

// The shower of the result's counts; onEnd runs once, after the last shower
// (or at once when nothing can fall: no shower in the scene, or no counts),
// so the machine never waits for an end that will not come.
void SlotResultDeal::Shower(const SlotsResult& result, std::function<void()> onUpdate, std::function<void()> onEnd) {
    const int32_t tokens = Total(result.tokencoin_nums);
    const int32_t coins = Total(result.chipcoin_nums);
    // Tokens and coins fall as separate showers, so this is 0, 1 or 2; 150 tokens and no coins
    // make 1.
    const int32_t showers = (tokens > 0 ? 1 : 0) + (coins > 0 ? 1 : 0);
    if (!WaterFall::instance || showers == 0) {
        if (!WaterFall::instance) Log::W(kTag, "no shower in the scene: the win of {0} items is not shown", tokens + coins);
        if (onEnd) onEnd();
        return;
    }
    // Shared because the callback may be copied, and its copies must count down the same number.
    // With two showers the first end takes it from 2 to 1, and the second reaches 0 and runs
    // onEnd.
    auto left = std::make_shared<int32_t>(showers);
    WaterFall::DoFall(tokens, coins, std::move(onUpdate), [left, onEnd = std::move(onEnd)] {
        if (--*left == 0 && onEnd) onEnd();
    });
}

void SlotResultDeal::SetSlotRewardType(const SlotsResult& result, std::function<void()> onUpdate,
                                       std::function<void()> onCompletion) {
    // Lets the branches below finish without each checking for an empty callback, and can be
    // copied into callbacks that run later.
    auto done = [onCompletion = std::move(onCompletion)] {
        if (onCompletion) onCompletion();
    };
    const int32_t type = result.type;
    // NONE is the upper bound of the valid range, so the cast in the switch sees only values from
    // 0 up to it. An unknown type is treated as a loss and still completes.
    const bool known = type >= 0 && type <= static_cast<int32_t>(SlotsRewardType::NONE);
    if (!known) Log::W(kTag, "unknown slot result {0}: nothing won", type);
    const bool win = known && type != static_cast<int32_t>(SlotsRewardType::NONE);

    if (win) {
        Play(GameSound::SLOTSAWARD);
        // A raised flag makes NightSceneState::JudgeWhetherLottery keep the night going, so a win
        // lowers it.
        if (UIMainPanel* main = UIMainPanel::Instance()) main->slotsAgainFlag = false;
        if (TNGameSystem* board = TNGameSystem::Instance) board->ShowFirework();
    } else if (UserData::SlotsNum() <= 0) {
        EventCenter::PostDispatchEvent(EventID::SLOTSAGAIN);
    }
    if (!win) {
        done();
        return;
    }

    switch (static_cast<SlotsRewardType>(type)) {
        case SlotsRewardType::Golden777: {
            BoardSoundDoor::Get().Vibrate();
            Play(GameSound::PUSH0);
            // Worked out now and captured by value, so the callback does not depend on the result
            // reference when it runs later.
            const int32_t tower = GetTowerIndex(result);
            std::function<void()> afterPush = [tower, done] {
                if (ItemCreatArea* factory = ItemCreatArea::instance) {
                    // A failed tower is only logged; done() still runs, so the machine is not left
                    // waiting.
                    if (!factory->CreatTower(tower)) Log::W(kTag, "tower {0} could not be built", tower);
                }
                done();
                ShowGuideOnce();
            };
            // The callback travels with the event, so without a listener nobody would run it and
            // the result would never complete.
            if (!EventCenter::HasEventListener(EventID::NOTIFY_PUSHALL)) {
                // No pusher to do the push: build the tower straight away.
                Log::W(kTag, "no pusher answers the full push");
                afterPush();
            } else {
                EventCenter::PostDispatchEvent(EventID::NOTIFY_PUSHALL, afterPush);
            }
            break;
        }
        case SlotsRewardType::Tokens150:
        case SlotsRewardType::Coins100: {
            const bool coins = type == static_cast<int32_t>(SlotsRewardType::Coins100);
            if (coins) {
                // Replaces the count with a fixed value, where Purple777 adds to it. It is set
                // before the collectors refresh.
                CoinInSceneListener::instance().SetCoinCountInScene(kCoinsInScene);
                RefreshCollectors();
            }
            // Lowered before the shower starts. If nothing can fall, Shower runs its end callback
            // at once and the baffles are raised again within this call.
            Baffles(false);
            BoardSoundDoor::Get().Vibrate();
            Shower(result, std::move(onUpdate), [done] {
                done();
                Baffles(true);
            });
            PlayLoop(coins ? GameSound::FALL_COIN : GameSound::FALL_TOKEN, kLoopSoundSeconds);
            if (UIMainPanel* main = UIMainPanel::Instance()) main->ShowBigWin(type);
            break;
        }
        case SlotsRewardType::AmazonCard: {
            BoardServerDoor::Get().AddAmazonCardInScene(1);
            if (ItemCreatArea* factory = ItemCreatArea::instance)
                factory->Creat(ItemType::AmazonCard, 0, DropSound::Silent);
            // Completes straight away, without waiting for the card to land.
            done();
            break;
        }
        case SlotsRewardType::Purple777: {
            if (result.chipcoin_nums && !result.chipcoin_nums->empty()) {
                CoinInSceneListener& coins = CoinInSceneListener::instance();
                // Adds the first chip entry to what already lies in the scene: 30 there and 60 won
                // give 90.
                coins.SetCoinCountInScene(coins.coinCountInScene() + result.chipcoin_nums->front().num);
                RefreshCollectors();
            }
            if (TNGameSystem* board = TNGameSystem::Instance) board->RaisePins(false);
            BoardSoundDoor::Get().Vibrate();
            Play(GameSound::CHEER);
            Shower(result, std::move(onUpdate), [done] {
                // The pins are back up before done() hands control to the caller; the token and
                // coin case above completes first and raises its baffles afterwards.
                if (TNGameSystem* board = TNGameSystem::Instance) board->RaisePins(true);
                done();
            });
            break;
        }
        // A winning type with no case of its own still has to complete.
        default: done(); break;
    }
}

}  // namespace tumbla
