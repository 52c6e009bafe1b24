#pragma once
// CPU-side meshes built in code: the primitive shapes and simple composed
// models (several shapes merged under their own transforms). The renderer
// uploads them once; a MeshId names the GPU copy.

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace tumbla {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles, counter-clockwise front faces
};

namespace mesh {

// Unit-centred shapes (size 1 unless given).
MeshData Box(glm::vec3 size = glm::vec3(1.0f));
// Axis along +Y, centred, capped.
MeshData Cylinder(float radius = 0.5f, float height = 1.0f, int segments = 24);
// In the XZ plane facing +Y.
MeshData Plane(float width = 1.0f, float depth = 1.0f);
MeshData Sphere(float radius = 0.5f, int rings = 12, int segments = 24);
// In the XY plane facing +Z, 1x1; the world-sprite quad.
MeshData Quad();

// Appends `part` transformed by `transform` (normals by its inverse transpose).
void Append(MeshData& into, const MeshData& part, const glm::mat4& transform);

}  // namespace mesh
}  // namespace tumbla
