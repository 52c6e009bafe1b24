#pragma once
// Draws a mesh with a material at the owner's world transform (registered
// as "MeshRenderer"). Renderers that share mesh and material (same values,
// same texture picture) are drawn together as one instanced batch by the
// SceneRenderer; see-through ones (alpha < 1 or "transparent": true) are
// drawn one by one, sorted far to near.
//
// Fields: "mesh": "Box" | "Cylinder" | "Plane" | "Sphere" | "Quad";
// material: "color", "alpha" (multiplies the colour's alpha), "texture"
// (resource path of a loose picture) or "atlas" + "sprite" (a sprite of an
// atlas; its rect becomes the texture window), "textureOffset",
// "textureScale" (applied inside that window), "emissive" ([r,g,b]),
// "specular" (0-1), "unlit", "transparent".

#include <optional>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/render/RenderFrame.h"

namespace tumbla {

class MeshRenderer : public Component {
public:
    MeshId mesh = builtin_mesh::Box;
    Material material;
    bool forceTransparent = false;

    bool IsTransparent() const { return forceTransparent || material.color.a < 1.0f; }

    // Built-in mesh by name ("Box", ...), or nothing.
    static std::optional<MeshId> MeshByName(std::string_view name);

    void ReadFields(const nlohmann::json& fields, const TemplateContext& context) override;
};

}  // namespace tumbla
