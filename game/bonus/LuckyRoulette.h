#pragma once
// The lucky roulette on the board: plays every roulette spin the player
// holds by day, one after the other. All its state is static.
//
// The component sits on the wheel's root in the board scene: child 0 is the
// hand (the pointer that drops onto the wheel), child 1 the wheel itself,
// whose child k is slice k (RouletteType k), placed at -45 k degrees about
// the wheel's z axis so that turning the wheel by 45 k brings slice k under
// the hand. A spin needs the wheel; without one spins wait in RouletteNum.
//
// While the component lives it provides the board's bonus door (free time,
// roulette running, a granted slot spin) and the player state's free-time
// door; both read the statics below.

#include <cstdint>
#include <functional>
#include <string>

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "engine/base/Door.h"
#include "engine/core/Component.h"
#include "game/core/EventCenter.h"
#include "game/net/ResponseData.h"
#include "game/net/RewardTypes.h"
#include "game/net/ServerRecords.h"

namespace tumbla {

class LuckyRoulette : public Component {
public:
    using RouletteType = tumbla::RouletteType;

    static constexpr float kSpinSeconds = 6.0f;       // the wheel's turn and the looped sound
    static constexpr float kFullTurns = 1800.0f;      // five turns before the winning slice
    static constexpr float kSliceDegrees = 45.0f;
    static constexpr float kHandDropDelay = 5.5f;
    static constexpr float kHandMoveSeconds = 0.2f;
    static constexpr float kHandDownY = 65.0f;
    static constexpr float kHandUpY = 140.0f;
    static constexpr float kHandBackDelay = 1.0f;     // after the slice's pulse
    static constexpr float kPulseScale = 18.0f;       // the winning slice's scale at the pulse's peak
    static constexpr float kPulseSeconds = 0.2f;
    static constexpr float kRainGap = 0.1f;           // between two rain items
    static constexpr float kReleaseGap = 0.15f;       // between two released saved tokens
    static constexpr int32_t kFreeTimeSeconds = 30;
    static constexpr int32_t kNightSeconds = 45;
    static constexpr float kNightHintSeconds = 2.0f;
    static constexpr const char* kNightHintTimer = "ShowNightHint";
    // Counts free time down when the main screen's coin counter is missing.
    static constexpr const char* kFreeTimeTimer = "RouletteFreeTime";
    static constexpr const char* kDumpSection = "roulette";
    // Rest position of the hand, in the wheel root's local units.
    static constexpr glm::vec3 OutPos{0.0f, 140.0f, -110.0f};

    // The wheel in the scene, or nullptr.
    static LuckyRoulette* instance;

    ObjectHandle hand, content;

    // Spins if allowed (not night, nothing in progress, spins held).
    static void CheckDoRoulette();
    // A request, wheel animation or prize sequence is in progress.
    static bool IsRunning();
    // Seconds of free time left; > 0 while free time runs (drops cost no energy).
    static int32_t countTime;
    static bool IsFreeTimeRunning() { return countTime > 0; }
    // 30 s of free drops (also started from the free-time panel).
    static void StartFreeTime();
    static void ResetForTests();

    // The wheel's turn to `type`; onCompletion runs after the hand is back up.
    static void RouletteTo(RouletteType type, std::function<void()> onCompletion);
    // Applies a prize to the board; onUpdate (may be empty) gets the rain
    // items still to come after each one; onCompletion runs when it is over.
    static void SetRewardType(const RouletteResult& result, std::function<void(int32_t)> onUpdate,
                              std::function<void()> onCompletion);

    // The type of the last result (-1 before the first) and the degrees the
    // wheel has turned in the current or last spin.
    static int32_t LastType();
    static float WheelAngle();
    // The "roulette" dump section.
    static nlohmann::json Dump();

    void Awake() override;
    void OnDestroy() override;
    // A world torn down at exit runs no OnDestroy: the instance is let go here too.
    ~LuckyRoulette() override;

    void OnAddRouletteNum(const EventPayload& = {});

private:
    void Release();
};

// Where a spin's result comes from; the default asks the local server
// (CashServerHelper). Tests install their own.
class RouletteServerDoor : public Door<RouletteServerDoor> {
public:
    virtual void GetRouletteResult(ServerAction<RouletteResult> action);
};

}  // namespace tumbla
