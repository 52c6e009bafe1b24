/*
 * Show hands the live walls to CheckWall::DoLightFlicker, whose callback arms the flight that
 * Update then steps frame by frame. Awake must have set the shared instance pointer before others
 * use it, and Start must have stored the effect's resting place, since Update puts the effect back
 * there when a flight ends.
 */
#include "game/board/CheckZone.h"

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "game/board/CheckWall.h"

namespace tumbla {

CheckZone* CheckZone::instance = nullptr;

void CheckZone::ReadFields(const nlohmann::json& f, const TemplateContext& context) {
    if (auto it = f.find("checkWalls"); it != f.end() && it->is_array())
        for (const auto& p : *it) checkWalls.push_back(context.FindComponent<CheckWall>(p.get<std::string>()));
    car = context.FindHandle(f.value("car", ""));
    effectGo = context.FindHandle(f.value("effectGo", ""));
}

void CheckZone::Awake() { instance = this; }
void CheckZone::OnDestroy() {
    // Cleared only if it still points here, so a zone that woke later keeps its registration.
    if (instance == this) instance = nullptr;
}

void CheckZone::Start() {
    if (GameObject* e = effectGo.Get()) _effectOriginPos = e->transform.Position();
}

void CheckZone::Show() {
    std::vector<CheckWall*> walls;
    for (auto& ref : checkWalls)
        if (CheckWall* w = ref.Get()) walls.push_back(w);
    ObjectHandle self = Owner().Handle();
    // The callback captures a handle rather than this, and looks the zone up again, because the
    // zone may be gone when the lights finish.
    CheckWall::DoLightFlicker(walls, [self] {
        GameObject* o = self.Get();
        CheckZone* zone = o ? o->GetComponent<CheckZone>() : nullptr;
        if (!zone) return;
        if (GameObject* e = zone->effectGo.Get()) e->SetActive(true);
        zone->_time = 0.0f;
        zone->_canMove = true;
    });
}

void CheckZone::Update() {
    if (!_canMove) return;
    GameObject* e = effectGo.Get();
    GameObject* c = car.Get();
    if (!e || !c) {
        _canMove = false;
        return;
    }
    _time += Time::DeltaTime();
    const glm::vec3 target = c->transform.Position();
    // The blend starts from the current position, not the origin, so the effect speeds up: at
    // _time 2 it covers a quarter of the remaining gap in that frame. The car's position is read
    // anew each frame, so a moving car is followed.
    e->transform.SetPosition(glm::mix(e->transform.Position(), target, std::min(_time / moveTime, 1.0f)));
    if (glm::distance(e->transform.Position(), target) < 2.0f || _time >= moveTime) {
        e->SetActive(false);
        e->transform.SetPosition(_effectOriginPos);
        _canMove = false;
    }
}

CheckZone::~CheckZone() {
    if (instance == this) instance = nullptr;
}

}  // namespace tumbla
