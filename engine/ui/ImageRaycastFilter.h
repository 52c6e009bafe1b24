#pragma once
// Lets the pointer through the transparent parts of an image: a point hits
// only where the sprite's pixel under it has alpha above alpahThreshold.
// The pixel is found from the point's place in the rectangle, mapped into
// the sprite's rectangle in its atlas page; sliced images keep their
// borders at native size as they are drawn. An image without a readable
// sprite logs once and takes every point.
//
// Template fields: "alpahThreshold" (0.5). Needs an Image on the same object.

#include "engine/core/Component.h"
#include "engine/ui/EventInterfaces.h"

namespace tumbla {

class ImageRaycastFilter : public Component, public IRaycastFilter {
public:
    float alpahThreshold = 0.5f;

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
    bool IsRaycastLocationValid(glm::vec2 local) const override;

private:
    mutable bool warned = false;
};

}  // namespace tumbla
