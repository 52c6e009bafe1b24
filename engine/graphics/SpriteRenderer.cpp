/*
 * Loads a sprite's settings and builds the matrix that stretches a 1x1 quad to its size in the
 * world, with the pivot on the owner's position.
 */
#include "engine/graphics/SpriteRenderer.h"

#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/graphics/FieldReaders.h"
#include "engine/graphics/GraphicsAssets.h"

namespace tumbla {

void SpriteRenderer::SetSprite(const Sprite& atlasSprite) {
    sprite = ToSpriteRef(atlasSprite);
    pivot = atlasSprite.pivot;
}

glm::vec2 SpriteRenderer::WorldSize() const {
    glm::vec2 pixels{sprite.rect.z, sprite.rect.w};
    // A zero rect stands for the whole picture, as ReadFields sets for "texture"; with no picture
    // either, the size is zero.
    if (pixels.x <= 0.0f && sprite.image) pixels = {sprite.image->width, sprite.image->height};
    float ppu = pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f;
    return pixels / ppu;
}

glm::mat4 SpriteRenderer::Model() const {
    glm::vec2 size = WorldSize();
    // The quad is centred on its origin, so the shift is measured from 0.5: a 2x1 sprite with
    // pivot (0, 0) moves by (1, 0.5). The translation acts after the scale, hence in scaled units.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), glm::vec3((0.5f - pivot) * size, 0.0f));
    local = glm::scale(local, glm::vec3(size, 1.0f));
    return OwnerTransform().LocalToWorldMatrix() * local;
}

void SpriteRenderer::ReadFields(const nlohmann::json& f, const TemplateContext&) {
    constexpr std::string_view what = "SpriteRenderer";
    std::string atlas, name, texture;
    fields::ReadString(f, "atlas", atlas, what);
    fields::ReadString(f, "sprite", name, what);
    fields::ReadString(f, "texture", texture, what);
    if (!atlas.empty() && !name.empty()) {
        if (SpritePtr s = GraphicsAssets::FindSprite(atlas, name)) SetSprite(*s);
    } else if (!texture.empty()) {
        sprite = SpriteRef{GraphicsAssets::Texture(texture), glm::vec4(0.0f), glm::vec4(0.0f)};
    }
    fields::ReadColor(f, "color", color, what);
    fields::ReadBool(f, "billboard", billboard, what);
    fields::ReadFloat(f, "pixelsPerUnit", pixelsPerUnit, what);
}

}  // namespace tumbla
