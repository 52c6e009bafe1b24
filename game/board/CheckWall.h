#pragma once
// Collectors, the scoring wall and the collect car: what happens to an item
// that passes a collector's trigger or touches one of these walls.
// Scene fields: "curWallType" (0 CollectCar, 1 GetScore, 2-6 Tumbla0-4),
// "index" (collector position 0-4). Collectors have the number sprite as
// child 0, the lighthouse sprite as child 1 and the pass burst as child 2.

#include <functional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace tumbla {

class SpriteRenderer;
class ParticleSystem;

class CheckWall : public Component {
public:
    enum WallType : int32_t { CollectCar = 0, GetScore = 1, Tumbla0 = 2, Tumbla1, Tumbla2, Tumbla3, Tumbla4 };

    WallType curWallType = GetScore;
    int32_t index = 0;
    int32_t exIdx = 0;
    bool isLightOn = false;
    int32_t curAudioIdx = 0;

    bool IsCollector() const { return curWallType >= Tumbla0; }
    // Negative tiers become 0; stored in the snapshot and shown on the number sprite.
    void SetRewardType(int32_t rewardType);
    // Stored in the snapshot and shown.
    void SetIsLightOn(bool isOn);
    // Shows a light state without storing it (used by the chase).
    void ShowLight(bool isOn);

    // Runs the chase over `walls`, then switches them all on and runs
    // `onFinish`. While a chase runs, a second call only runs its `onFinish`.
    static void DoLightFlicker(std::vector<CheckWall*> walls, std::function<void()> onFinish);
    static bool IsDoLightFlicker() { return _isDoLightFlicker; }
    // Called by the chase itself when it ends.
    static void EndLightFlicker() { _isDoLightFlicker = false; }
    static void ResetForTests() { _isDoLightFlicker = false; }

    // Removes an item from the board into its pool with the constraints a
    // pooled item keeps: none for cards and fruits, frozen vertical rotation
    // for tokens and coins. Shared by the walls and the removal walls.
    static void RemoveItem(GameObject& item);

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void Awake() override;
    void Update() override;
    void OnTriggerEnter(ObjectHandle other, const CollisionInfo& info) override;
    void OnCollisionEnter(ObjectHandle other, const CollisionInfo& info) override;

private:
    void RestartPulse();

    SpriteRenderer* NumberSprite() const;
    SpriteRenderer* BeaconSprite() const;
    ParticleSystem* Vfx() const;

    glm::vec3 _originTextScale{1.0f};
    glm::vec3 _bigTextScale{1.2f};
    float pulseTime = -1.0f;  // seconds into the number pulse; < 0: none
    static inline bool _isDoLightFlicker = false;
};

}  // namespace tumbla
