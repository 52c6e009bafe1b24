// The board controller: raised walls, pins and baffles, moons, the saved-token jar, crazy night, firework and whale.

#include "game/board/TNGameSystem.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/app/Input.h"
#include "engine/base/Random.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/framework/ObjectPoolManager.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/SceneCamera.h"
#include "engine/graphics/SpriteRenderer.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Selectable.h"
#include "game/board/BoardDoors.h"
#include "game/board/BoardParts.h"
#include "game/board/BoardVisuals.h"
#include "game/board/CheckWall.h"
#include "game/board/DropWiget.h"
#include "game/board/FieldUtil.h"
#include "game/board/ItemCreatArea.h"
#include "game/board/SceneData.h"
#include "game/core/EventID.h"
#include "game/core/GameClock.h"
#include "game/core/TimerManager.h"
#include "game/core/UI.h"
#include "game/foundation/Log.h"
#include "game/foundation/UtilUi.h"
#include "game/state/UserData.h"

#include "game/board/TNGameSystemDetail.h"

namespace tumbla {

using namespace tngs;

// --- board effects ----------------------------------------------------------------

void TNGameSystem::RaiseWall(bool isUp) {
    if (auto* ani = ComponentOf<StateAnimator>(wallAni)) ani->Play(isUp ? "wall_in" : "wall_out");
}

void TNGameSystem::RaisePins(bool isUp) {
    GameObject* p = pinRoot.Get();
    if (!p) return;
    // The move starts from where the pins are now, so a reversal halfway does not jump. It takes
    // the full kPinsSeconds however short the way is.
    pinsFrom = p->transform.LocalPosition().z;
    pinsTo = isUp ? kPinsUpZ : kPinsDownZ;
    pinsElapsed = 0.0f;
}

void TNGameSystem::UpdatePins() {
    // A negative elapsed time means idle; RaisePins sets it to 0 to start a move and the end of
    // the move sets it back to -1.
    if (pinsElapsed < 0.0f) return;
    GameObject* p = pinRoot.Get();
    if (!p) return;
    pinsElapsed += Time::DeltaTime();
    const float u = std::min(pinsElapsed / kPinsSeconds, 1.0f);
    const float e = EvaluateEase(Ease::OutQuad, u);
    glm::vec3 local = p->transform.LocalPosition();
    // Lowering from -105 to -125, half the time gives an OutQuad value of 0.75 and a z of -120:
    // fast at first, then slowing down.
    local.z = pinsFrom + (pinsTo - pinsFrom) * e;
    Transform* parent = p->transform.Parent();
    // MovePosition takes a world position, so the local target goes through the parent first.
    // Moving the body rather than the transform lets physics push the items the pins meet.
    if (auto* rb = p->GetComponent<Rigidbody>()) rb->MovePosition(parent ? parent->TransformPoint(local) : local);
    else p->transform.SetLocalPosition(local);
    if (u >= 1.0f) pinsElapsed = -1.0f;
}

void TNGameSystem::RaiseBaffle(bool isUp) {
    GameObject* b = baffles.Get();
    if (!b) return;
    if (isUp) {
        // Plates that are already active are left as they are, so a repeated raise does not
        // restart the fade.
        if (BoardScreenDoor::Get().IsNoBaffleCounting() || b->ActiveSelf()) return;
        auto counter = UserData::CounterInfo();
        if (!counter || !counter->hasCollectSuccess) return;
        baffleFrom = 0.0f;
        baffleTo = 1.0f;
        // Placed before SetActive on purpose: while the object is inactive PlaceBaffles sets the
        // transform directly, so the plates are already sunk when they appear.
        PlaceBaffles(0.0f);
        b->SetActive(true);
    } else {
        baffleFrom = 1.0f;
        baffleTo = 0.0f;
    }
    baffleElapsed = 0.0f;
    // Applied at once so that the plates do not show their old alpha until the next UpdateBaffles.
    ApplyBaffleAlpha(baffleFrom);
}

// The plates rise out of the table rather than appear in place: switched on
// inside the items lying there, a plate wedged them against the table and
// the contacts' push-out flung them out of the cabinet. Rising, the plates'
// body lifts and shoves those items aside at a walking pace.
void TNGameSystem::PlaceBaffles(float raised) {
    if (baffleSink <= 0.0f) return;
    GameObject* b = baffles.Get();
    if (!b) return;
    // The rest position is read once, before the first shift. Read again later, it could be a
    // sunken position, and the plates would end lower after each cycle.
    if (!baffleRestKnown) {
        baffleRest = b->transform.Position();
        baffleRestKnown = true;
    }
    // raised runs from 0 (sunk) to 1 (at rest): with a baffleSink of 10, a value of 0.25 puts the
    // plates 7.5 below their place.
    const glm::vec3 at = baffleRest - glm::vec3(0.0f, baffleSink * (1.0f - raised), 0.0f);
    auto* rb = b->GetComponent<Rigidbody>();
    if (rb && b->ActiveInHierarchy()) rb->MovePosition(at);
    else b->transform.SetPosition(at);
}

void TNGameSystem::ApplyBaffleAlpha(float alpha) {
    GameObject* b = baffles.Get();
    if (!b) return;
    std::vector<MeshRenderer*> renderers;
    b->GetComponentsInChildren<MeshRenderer>(renderers, IncludeInactive::Yes);
    for (MeshRenderer* r : renderers) {
        r->material.color.a = alpha;
        // Transparent drawing is forced just while the plates are partly faded; at full alpha the
        // flag is cleared again.
        r->forceTransparent = alpha < 1.0f;
    }
}

void TNGameSystem::UpdateBaffles() {
    if (baffleElapsed < 0.0f) return;
    GameObject* b = baffles.Get();
    if (!b) return;
    baffleElapsed += Time::DeltaTime();
    const float u = std::min(baffleElapsed / kBaffleFadeSeconds, 1.0f);
    // Fade and height share the clock but not the curve: the alpha follows the flash ease, the
    // body a smooth one, so the flashing does not jerk the items. At a quarter of the time a
    // rising plate is an eighth of the way up.
    ApplyBaffleAlpha(baffleFrom + (baffleTo - baffleFrom) * EvaluateEase(Ease::InOutFlash, u));
    PlaceBaffles(baffleFrom + (baffleTo - baffleFrom) * EvaluateEase(Ease::InOutQuad, u));
    if (u >= 1.0f) {
        baffleElapsed = -1.0f;
        // The plates stay active, and so keep colliding, until the fade-out is over. The exact
        // comparison holds because baffleTo is assigned the literals 0 and 1.
        if (baffleTo == 0.0f) b->SetActive(false);
    }
}

void TNGameSystem::SavedCoin_Changed(const EventPayload&) {
    const int32_t count = UserData::SavedCoinNum();
    txtSaved = fmt::format("{}/6", count);
    BoardScreenDoor::Get().ShowJarLabels(txtSaved, txtEnergy);
    auto counter = UserData::CounterInfo();
    // The button's first child shows when at least 6 coins are saved and endlessTimes is still 2
    // or less; without counter data it is hidden.
    SetActive(ChildOf(btnFreeTime, 0), count >= 6 && counter && counter->endlessTimes <= 2);
    auto* particles = ComponentOf<ParticleSystem>(jar_right);
    if (!particles) return;
    particles->Clear();
    Transform* parent = particles->OwnerTransform().Parent();
    if (count == 0) {
        particles->def.maxParticles = 0;
        if (parent) SetActive(&parent->Owner(), false);
    } else {
        // The jar fills in steps: 1 or 2 coins give 5 particles, 3 to 6 give 12, 7 and more give
        // 25. The old particles were cleared above, so Play starts with the new limit.
        particles->def.maxParticles = count < 3 ? 5 : count < 7 ? 12 : 25;
        if (parent) SetActive(&parent->Owner(), true);
        particles->Play();
    }
}

void TNGameSystem::SpwanSavedCoin(GameObject& item) {
    item.transform.SetPosition(savedSpwanPosVec);
    const float r = EngineRandom::Range(0.3f, 0.8f);
    if (auto* rb = item.GetComponent<Rigidbody>()) {
        // Transform and body are both set, so that the next physics step starts from the jar and
        // not from the item's former place.
        rb->SetPosition(savedSpwanPosVec);
        // The factor is negative, so the item flies against dir: with the default (1, -1.3, 0) and
        // r = 0.5 the velocity is (-70, 91, 0), upwards and towards negative x.
        rb->SetVelocity(dir * -140.0f * r);
    }
}

void TNGameSystem::SetMoonSptState(int32_t collectedNum) {
    // With collectedNum 2 the first two sprites get moonlight01 and the third moonlight02; entries
    // past the third are ignored.
    for (size_t i = 0; i < moonSpts.size() && i < 3; ++i)
        board_visuals::SetSprite(ComponentOf<SpriteRenderer>(moonSpts[i]), board_visuals::kLightAtlas,
                                 static_cast<int32_t>(i) < collectedNum ? "moonlight01" : "moonlight02");
}

void TNGameSystem::VisibleMoon(bool isVisible) {
    // The first moon's parent is switched, not the moon itself. The sound call below is made even
    // when no moon resolves.
    if (!moonSpts.empty())
        if (GameObject* m = moonSpts[0].Get())
            if (Transform* parent = m->transform.Parent()) SetActive(&parent->Owner(), isVisible);
    BoardSoundDoor::Get().CarBlinking(isVisible);
}

void TNGameSystem::LuckyEnergyChanged(const EventPayload&) {
    const int32_t p = std::clamp(BoardCycleDoor::Get().LuckyPower(), 0, 100);
    // The texture slides with the power: 0 gives an offset of 0.14, 50 gives 0.07. A full jar is
    // set to exactly 0 so that no rounding remainder is left.
    if (auto* jar = ComponentOf<MeshRenderer>(jar_left))
        jar->material.textureOffset = p == 100 ? glm::vec2(0.0f) : glm::vec2(0.0f, 0.14f - 0.0014f * p);
    SetActive(ChildOf(btnLuckyEnergy, 0), p == 100);
    txtEnergy = fmt::format("{}/100", p);
    BoardScreenDoor::Get().ShowJarLabels(txtSaved, txtEnergy);
}

void TNGameSystem::StartCrazyNight() {
    BoardCycleDoor& cycle = BoardCycleDoor::Get();
    // The energy is spent first, whichever of the three ways follows: a longer night, a wait for
    // the roulette, or a new night after the hint.
    cycle.ConsumeLuckyEnergy();
    if (cycle.SceneStateId() == kSceneStateNight) {
        cycle.AddNightTime(kNightSeconds);
        return;
    }
    if (BoardBonusDoor::Get().IsRouletteRunning()) {
        // While the roulette runs no night is started here; the flag just records that one is due.
        waitToNight = true;
        return;
    }
    BoardBonusDoor::Get().AddGiveSlotTime();
    BoardScreenDoor::Get().ShowNightHint(true);
    // The night begins when this one-shot timer fires after 2 seconds, and the hint goes away at
    // the same moment. The callback captures nothing, so it does not depend on this board still
    // existing.
    TimerManager::Start(
        "ShowNightHint",
        [] {
            BoardCycleDoor::Get().ChangeSceneState(kSceneStateNight, kNightSeconds, false);
            BoardScreenDoor::Get().ShowNightHint(false);
        },
        2.0f, 0.0f, 1);
}

void TNGameSystem::ShowFor(ObjectHandle object, const std::string& timer, float seconds) {
    GameObject* o = object.Get();
    // An effect already on screen is not extended: a second firework call after 2 s leaves the
    // first timer to hide it at 2.5 s.
    if (!o || o->ActiveSelf()) return;
    o->SetActive(true);
    TimerManager::Start(
        timer,
        [object] {
            if (GameObject* obj = object.Get()) obj->SetActive(false);
        },
        seconds, 0.0f, 1);
}

void TNGameSystem::ShowFirework() { ShowFor(fireworkEffect, "HideFirework", 2.5f); }
void TNGameSystem::ShowWhale() { ShowFor(whale, "HideWhale", 6.5f); }

}  // namespace tumbla
