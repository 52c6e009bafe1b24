#pragma once
// A sprite drawn in the world as a textured quad (registered as
// "SpriteRenderer"), always with the see-through objects.
//
// Size: the quad is the sprite's pixel size divided by pixelsPerUnit (world
// units), times the owner's scale, placed so the sprite's pivot sits at the
// owner's position. A billboard faces the camera and keeps only position and
// scale of the transform.
//
// Fields: "atlas" + "sprite" (an atlas sprite) or "texture" (a loose picture,
// the whole image), "color", "billboard", "pixelsPerUnit" (default 100).

#include <glm/mat4x4.hpp>

#include "engine/assets/Sprite.h"
#include "engine/core/Component.h"
#include "engine/render/RenderFrame.h"

namespace tumbla {

class SpriteRenderer : public Component {
public:
    SpriteRef sprite;
    glm::vec2 pivot{0.5f};
    glm::vec4 color{1.0f};
    bool billboard = false;
    float pixelsPerUnit = 100.0f;

    void SetSprite(const Sprite& atlasSprite);
    // Quad size in world units before the transform's scale.
    glm::vec2 WorldSize() const;
    // The model matrix for the renderer's 1x1 quad.
    glm::mat4 Model() const;

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
};

}  // namespace tumbla
