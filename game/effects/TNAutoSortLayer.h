#pragma once
// Renumbers the sorting orders of a prefab's renderers (registered as
// "TNAutoSortLayer"). At creation it gathers the renderers on its object and
// below (inactive ones too); those on sorting layer `layer` are shifted so
// that the lowest order becomes `baseOrder`, keeping their relative order.
// Renderers on other layers are left alone.
//
// Fields: "layer" (sorting layer name, default "Default"), "baseOrder" (0).

#include <string>

#include "engine/core/Component.h"

namespace tumbla {

class TNAutoSortLayer : public Component {
public:
    std::string layer = "Default";
    int baseOrder = 0;

    // Applies the shift now (also run at creation).
    void Sort();

    void Awake() override;
    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
};

}  // namespace tumbla
