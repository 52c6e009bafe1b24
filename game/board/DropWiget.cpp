/*
 * Credits a fallen item to the player's balances and keeps the count of coins in play. An item
 * listens for the shake event only while enabled, and GetScore picks the balance from dropType
 * alone. The coin count is one shared listener object; changing it can make TNGameSystem refresh
 * the reward tiers.
 */
#include "game/board/DropWiget.h"
#include "game/board/FieldUtil.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/board/BoardDoors.h"
#include "game/board/DropType.h"
#include "game/board/FieldUtil.h"
#include "game/board/TNGameSystem.h"
#include "game/core/EventID.h"
#include "game/state/UserData.h"

namespace tumbla {


void DropWiget::ReadFields(const nlohmann::json& f, const TemplateContext&) {
    dropType = f.value("dropType", dropType);
    score = f.value("score", score);
    shakeForce = board_fields::Vec3(f, "shakeForce", shakeForce);
    scale = board_fields::Vec3(f, "scale", scale);
}

void DropWiget::Start() { OwnerTransform().SetLocalScale(scale); }

void DropWiget::OnEnable() {
    EventCenter::AddListener(EventID::SHAKE, NotificationDelegate::Bind(this, &DropWiget::OnShake));
}

void DropWiget::OnDisable() {
    // Must name the same object and method as the binding in OnEnable, so that an item back in its
    // pool no longer reacts to shakes.
    EventCenter::RemoveListener(EventID::SHAKE, NotificationDelegate::Bind(this, &DropWiget::OnShake));
}

void DropWiget::OnShake(const EventPayload&) {
    if (!isEnableShake) return;
    if (auto* rb = GetComponent<Rigidbody>()) rb->AddForce(shakeForce, ForceMode::Impulse);
}

void DropWiget::GetScore() {
    BoardPanelsDoor::Get().ShowFlyIn(Owner());
    if (UserData::VibrateFlag() == 0) BoardSoundDoor::Get().Vibrate();  // 0 = on (the default)
    if (DropTypeExtension::IsToken(dropType)) {
        UserData::AddToken(score);
    } else if (DropTypeExtension::IsCoin(dropType)) {
        UserData::AddCoin(score);
    } else if (DropTypeExtension::IsFruit(dropType)) {
        // Fruits are credited by their index in the family, not by score: dropType 20 is fruit 6.
        UserData::AddFruit(dropType - Fruit0);
    } else if (dropType == AmozonCard) {
        UserData::AddAmazonCard(1);
        // A scored card also leaves the scene, so the server door's count of cards on the board
        // drops by one.
        BoardServerDoor::Get().AddAmazonCardInScene(-1);
    }
}

CoinInSceneListener& CoinInSceneListener::instance() {
    static CoinInSceneListener listener;
    return listener;
}

void CoinInSceneListener::SetCoinCountInScene(int32_t value) {
    const int32_t old = count;
    count = value < 0 ? 0 : value;
    const bool raised = count > old;
    const bool reachedZero = count == 0 && old != 0;
    // The new count is stored before this call, so the refresh already sees it. Going from 3 to 5
    // or from 1 to 0 refreshes; 5 to 4, or 0 to 0, does not.
    if ((raised || reachedZero) && TNGameSystem::Instance) TNGameSystem::Instance->RefreshRewardType();
}

bool CoinInSceneListener::isUseCoinMult() const { return count > 0 || UserData::CoinPhysical() > 0; }

void CoinInSceneListener::ResetForTests() { instance().count = 0; }

}  // namespace tumbla
