#pragma once
// The slot machine above the board: plays every spin the player holds, one
// after the other, at night only. All its state is static.
//
// The component sits on the reels' UI root (a canvas of the game scene kept
// over the machine's scene object). Its reels are the SlotsLine children,
// left to right. Scene fields: "machine" (path of the machine's scene
// object, shown by ShowMachine).
//
// A spin: CheckDoSlots admits it (nothing in progress, night, the night not
// over, spins held), asks the server for the result, spins the reels to it,
// takes the spin once the last reel stops, applies the result to the board
// (SlotResultDeal) and, 2 s after that effect ended (timer "DelayWaitSlot"),
// looks for the next spin. A failed request opens "UINetPanel"; its retry
// asks again and the machine keeps waiting meanwhile.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "game/net/ResponseData.h"
#include "game/net/ServerRecords.h"

namespace tumbla {

class SlotsLine;
class SlotResultDeal;

// Reel symbols; the numbers are the spin outcomes' (SlotsRewardType) and the
// sprites are "slots_icon{value + 1}".
enum class SlotsCellType : int16_t { Green777 = 0, Golden777 = 1, Tokens150 = 2, Coins100 = 3, AmazonCard = 4, Purple777 = 5 };

class Slots : public Component {
public:
    // A spin request or its animation/effect is in progress.
    static bool isSlotings;
    // The next spin is a granted one (read and cleared by the local server).
    static bool giveTime;

    // Spins if allowed (night, nothing in progress, spins held).
    static void CheckDoSlots();
    // One granted spin (a collection success or a crazy night).
    static void AddGiveSlotTime();
    // The machine object is shown from the first night on.
    static void ShowMachine();
    static void ResetForTests();

    static constexpr int32_t kSymbols = 6;
    static constexpr const char* kAtlas = "SpriteAtlas/SlotsAtlas";
    static constexpr const char* kWaitTimer = "DelayWaitSlot";
    static constexpr float kWaitDelay = 1.0f;
    static constexpr float kWaitInterval = 1.0f;

    // The live machine (nullptr without a board).
    static Slots* instance;
    // Every symbol in enum order, filled at creation.
    static std::vector<SlotsCellType> slotsCellTypes;
    // Reels, left to right.
    std::vector<ComponentRef<SlotsLine>> slotsLines;
    ObjectHandle machine;

    // How the result is asked for; empty = the game server. Tests and the
    // automation put a failing or fixed answer here.
    using Request = std::function<void(ServerAction<SlotsResult>)>;
    static void SetRequest(Request request);
    // The next request is answered with `result` instead (automation).
    static void ForceNextResult(SlotsResult result);

    // The symbol each reel stops on for `type`: for a no-win (or an unknown
    // type) reels 0 and 1 are drawn freely and reel 2 is drawn again while
    // all three are equal; for a win all three show the win's symbol.
    static std::array<SlotsCellType, 3> ChooseSymbols(int32_t type);
    // The reels are turning (between the request's answer and the last reel's stop).
    static bool IsSpinning() { return spinning; }
    static bool IsMachineShown() { return machineShown; }
    static const std::optional<SlotsResult>& LastResult() { return lastResult; }
    static const std::array<SlotsCellType, 3>& ShownSymbols() { return shownSymbols; }
    // Spins started since the process began (tests, dump).
    static int32_t SpinsStarted() { return spinsStarted; }
    static nlohmann::json Dump();

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void Awake() override;
    void OnDestroy() override;
    ~Slots() override;

private:
    static void RequestResult();
    static void OnResult(const ResponseData<SlotsResult>& response);
    static void ShowSlotsToReward(const SlotsResult& result, std::function<void()> onCompletion);
    static void ShowNetPanel();
    void ApplyVisibility();

    static inline bool spinning = false;
    static inline bool machineShown = false;
    static inline int32_t spinsStarted = 0;
    static inline std::optional<SlotsResult> lastResult;
    static inline std::optional<SlotsResult> forced;
    static inline std::array<SlotsCellType, 3> shownSymbols{};
    static inline Request request;
};

}  // namespace tumbla
