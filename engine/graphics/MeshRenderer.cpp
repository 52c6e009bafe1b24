/*
 * Fills a mesh id and a material from template fields. Plain values go straight into the material,
 * while a sprite from an atlas also changes the texture offset and scale, so that the mesh shows
 * only that sprite's part of the shared page.
 */
#include "engine/graphics/MeshRenderer.h"

#include <string>

#include "engine/base/EngineLog.h"
#include "engine/graphics/FieldReaders.h"
#include "engine/graphics/GraphicsAssets.h"

namespace tumbla {

// Names are case-sensitive, and "Cube" is a second name for the box.
std::optional<MeshId> MeshRenderer::MeshByName(std::string_view name) {
    if (name == "Box" || name == "Cube") return builtin_mesh::Box;
    if (name == "Cylinder") return builtin_mesh::Cylinder;
    if (name == "Plane") return builtin_mesh::Plane;
    if (name == "Sphere") return builtin_mesh::Sphere;
    if (name == "Quad") return builtin_mesh::Quad;
    return std::nullopt;
}

void MeshRenderer::ReadFields(const nlohmann::json& f, const TemplateContext&) {
    constexpr std::string_view what = "MeshRenderer";
    std::string meshName;
    fields::ReadString(f, "mesh", meshName, what);
    if (!meshName.empty()) {
        if (std::optional<MeshId> id = MeshByName(meshName))
            mesh = *id;
        else
            EngineLog::Write(LogSeverity::Warning, "[graphics] MeshRenderer: unknown mesh \"" + meshName + "\"; drawing a Box");
    }
    fields::ReadColor(f, "color", material.color, what);
    float alpha = 1.0f;
    fields::ReadFloat(f, "alpha", alpha, what);
    // Must follow the colour read, since it scales that alpha: a colour alpha of 0.5 with "alpha"
    // 0.5 gives 0.25, which IsTransparent treats as see-through.
    material.color.a *= alpha;

    glm::vec2 offset{0.0f}, scale{1.0f};
    fields::ReadVec2(f, "textureOffset", offset, what);
    fields::ReadVec2(f, "textureScale", scale, what);
    // These values stand for a loose texture or none; the atlas branch below replaces them.
    material.textureOffset = offset;
    material.textureScale = scale;
    std::string texture, atlas, sprite;
    fields::ReadString(f, "texture", texture, what);
    fields::ReadString(f, "atlas", atlas, what);
    fields::ReadString(f, "sprite", sprite, what);
    // A complete atlas and sprite pair wins over "texture", which is not tried even when the
    // sprite cannot be found.
    if (!atlas.empty() && !sprite.empty()) {
        if (SpritePtr s = GraphicsAssets::FindSprite(atlas, sprite); s && s->texture && s->texture->width > 0) {
            // The sprite's rect becomes the [0,1] window the mesh's uvs map to.
            glm::vec2 page(static_cast<float>(s->texture->width), static_cast<float>(s->texture->height));
            glm::vec2 windowMin = glm::vec2(static_cast<float>(s->rect.x), static_cast<float>(s->rect.y)) / page;
            glm::vec2 windowSize =
                glm::vec2(static_cast<float>(s->rect.width), static_cast<float>(s->rect.height)) / page;
            material.texture = s->texture;
            // Offset and scale act inside the window. On a 1024x512 page, a 128x64 sprite at (256,
            // 128) has windowMin 0.25 and windowSize 0.125 on both axes; an offset of 0.5 then
            // gives 0.25 + 0.5 * 0.125 = 0.3125.
            material.textureScale = scale * windowSize;
            material.textureOffset = windowMin + offset * windowSize;
        }
    } else if (!texture.empty()) {
        material.texture = GraphicsAssets::Texture(texture);
    }
    glm::vec4 emissive(material.emissive, 1.0f);
    fields::ReadColor(f, "emissive", emissive, what);
    material.emissive = glm::vec3(emissive);
    fields::ReadFloat(f, "specular", material.specular, what);
    fields::ReadBool(f, "unlit", material.unlit, what);
    fields::ReadBool(f, "transparent", forceTransparent, what);
}

}  // namespace tumbla
