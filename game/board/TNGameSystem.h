#pragma once
// The board controller of the game scene: turns a held pointer into drops,
// picks the collectors' next tiers, owns the board-wide effects (side wall,
// pin row, baffles, jars, moon lights, celebrations), saves the board into
// the player's save file at pause/quit and rebuilds it at the next start.
//
// Scene fields: "spwanPos" [x,y,z] (y, z used), "spwanPosX" [min,max],
// "factor" (screen-to-world depth), "collecters" [5 paths], "savedSpwanPoint",
// "baffles", "pinRoot", "wallAni" (a StateAnimator), "moonSpts" [3 paths],
// "jar_left" (MeshRenderer), "jar_right" (ParticleSystem), "btnLuckyEnergy",
// "btnFreeTime", "fireworkEffect", "whale", "slots", "dir", "baffleSink"
// (how far below their place the baffle plates rise from while they fade in,
// and sink back to while they fade out; 0: they only appear and vanish).

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "game/core/EventCenter.h"

namespace tumbla {

class CheckWall;
class DropWiget;

class TNGameSystem : public Component {
public:
    // Set in Awake (before any other board part starts), cleared in OnDestroy.
    static TNGameSystem* Instance;

    static constexpr float kDropInterval = 0.3f;   // real seconds between drops while held
    static constexpr float kPinsUpZ = -105.0f;
    static constexpr float kPinsDownZ = -125.0f;
    static constexpr float kPinsSeconds = 4.0f;
    static constexpr float kBaffleFadeSeconds = 0.8f;
    static constexpr int64_t kOfflineRewardSeconds = 300;
    static constexpr int32_t kNightSeconds = 45;

    double time = -1.0;  // real time of the last accepted drop
    int64_t dropCount = 0;  // drops made by Spwan in this run (dumps, automation)
    // Items that left the board uncredited in this run: through the removal
    // walls beside (and below) the table, and found outside the cabinet by
    // the lost-item sweep.
    int64_t lostBySides = 0;
    int64_t lostSwept = 0;
    glm::vec3 spwanPos{0.0f, 40.0f, 118.0f};
    glm::vec2 spwanPosX{-20.0f, 20.0f};
    float factor = 100.0f;
    // Where every flow-light sweep on screen starts (scene values, handed to
    // the sweeps at creation so that they all move in step).
    float moveTime = 0.0f, delayMoveTime = 0.0f;
    int64_t leaveTime = 0;  // server ticks of the last pause; 0 = never paused
    glm::vec3 savedSpwanPosVec{0.0f};
    glm::vec3 dir{1.0f, -1.3f, 0.0f};
    float baffleSink = 0.0f;
    int32_t GameStage = 0;
    bool waitToNight = false;
    std::string txtSaved, txtEnergy;  // jar labels (shown by the main screen)

    std::vector<ComponentRef<CheckWall>> collecters;
    ObjectHandle savedSpwanPoint, baffles, pinRoot, wallAni, btnLuckyEnergy, btnFreeTime;
    ObjectHandle jar_left, jar_right, fireworkEffect, whale, slots;
    std::vector<ObjectHandle> moonSpts;

    // Drops one item at screen point `inputPos` (pixels, origin bottom-left).
    void Spwan(glm::vec2 inputPos);
    void SaveSceneData();
    // Copies the board into the snapshot record of the player's store (not to disk).
    void CaptureSceneData();
    // From now on every save checkpoint carries this board's snapshot
    // (until it is destroyed). Called once the board is set up or restored.
    void JoinSaveCheckpoints();
    void RestoreSceneData();
    // A board snapshot is in the player's store and decodes: the board was
    // set up and saved before, whatever the preferences (which may have been
    // lost, or written before a kill cut the first save) say.
    static bool HasSavedBoard();
    int32_t GetNextCoinAvailable();
    int32_t GetNextTokenAvailable();
    void CheckTumbla(int32_t idx);
    void RefreshRewardType();
    void RaiseWall(bool isUp);
    void RaisePins(bool isUp);
    void RaiseBaffle(bool isUp);
    void SavedCoin_Changed(const EventPayload& obj);
    void SpwanSavedCoin(GameObject& item);
    void SetMoonSptState(int32_t collectedNum);
    void VisibleMoon(bool isVisible);
    void LuckyEnergyChanged(const EventPayload& obj);
    void StartCrazyNight();
    void ShowFirework();
    void ShowWhale();
    void CheckOfflineReward();
    // The panel the lucky-energy button opens: the crazy-night panel when the
    // jar is full or today's fourth night is reached, else the lucky-energy one.
    static std::string LuckyEnergyPanelName();
    void OnLuckyEnergyClick();
    // Every item handed out by the pools (active objects under the pool root,
    // tower pieces included), also while the root itself is switched off
    // during a restore.
    static std::vector<DropWiget*> ItemsOnBoard();
    // The items on the board for a dump: [dropType, x, y, z] each (world
    // position to a hundredth), in pool order.
    static nlohmann::json DumpItems();
    // The collectors, left to right (live ones only).
    std::vector<CheckWall*> Collectors() const;
    // World position where a drop at screen point `inputPos` appears.
    glm::vec3 DropPoint(glm::vec2 inputPos) const;

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    // A world torn down at exit runs no OnDestroy: the instance is let go here too.
    ~TNGameSystem() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    static void ResetForTests();

private:
    void TapHandling();
    void UpdatePins();
    void UpdateBaffles();
    void SweepLostItems();
    static constexpr float kLostBelowY = -80.0f;   // below the cabinet
    static constexpr float kLostBesideX = 80.0f;   // beside the cabinet
    static constexpr int kLostSweepFrames = 30;
    int sweepFrames = 0;
    void ApplyBaffleAlpha(float alpha);
    void ShowFor(ObjectHandle object, const std::string& timer, float seconds);

    float pinsFrom = kPinsUpZ, pinsTo = kPinsUpZ, pinsElapsed = -1.0f;
    float baffleFrom = 1.0f, baffleTo = 1.0f, baffleElapsed = -1.0f;
    glm::vec3 baffleRest{0.0f};
    bool baffleRestKnown = false;
    void PlaceBaffles(float raised);
};

}  // namespace tumbla
