#pragma once
// The collection zone: runs the light chase over the collectors, then flies
// a light effect to the collect car. Scene fields: "checkWalls" [paths],
// "car", "effectGo".

#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace tumbla {

class CheckWall;

class CheckZone : public Component {
public:
    static constexpr float moveTime = 8.0f;
    static CheckZone* instance;

    std::vector<ComponentRef<CheckWall>> checkWalls;
    ObjectHandle car, effectGo;

    void Show();
    bool IsEffectFlying() const { return _canMove; }

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    // A world torn down at exit runs no OnDestroy: the instance is let go here too.
    ~CheckZone() override;

private:
    glm::vec3 _effectOriginPos{0.0f};
    bool _canMove = false;
    float _time = 0.0f;
};

}  // namespace tumbla
