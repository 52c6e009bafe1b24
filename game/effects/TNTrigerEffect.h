#pragma once
// A set of effect objects one holder restarts on demand (registered as
// "TNTrigerEffect"): a collector's burst, a pin's sparks. ShowEffect(i)
// deactivates and reactivates effect i and replays its
// particles from the start.
//
// Fields: "effects" (paths of the effect objects inside the template, in
// index order), "enterEffect" (index shown once for each trigger enter on
// this object; -1, the default, shows nothing on enter).

#include <vector>

#include "engine/core/Component.h"

namespace tumbla {

class TNTrigerEffect : public Component {
public:
    std::vector<ObjectHandle> effects;
    int enterEffect = -1;

    // Restarts effect `index`; an index out of range or a destroyed object
    // is logged and ignored.
    void ShowEffect(int index);

    void OnTriggerEnter(ObjectHandle other, const CollisionInfo& info) override;
    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
};

}  // namespace tumbla
