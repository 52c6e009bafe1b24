/*
 * Builds indexed triangle meshes for the basic shapes and merges them into larger ones. Flat
 * shapes are put together from one quad helper, while the cylinder and sphere generate rings of
 * vertices and then index the strips between them. Indices are relative to the mesh's own vertex
 * list, so whatever adds vertices first notes the current count and offsets by it. Triangles wind
 * counter-clockwise seen from outside, which the renderer's back-face culling depends on.
 */
#include "engine/render/MeshData.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/mat3x3.hpp>

namespace tumbla::mesh {

namespace {

// Corners must come counter-clockwise seen from the side `n` points to, starting at the one that
// gets uv (0, 0). Each quad owns its four vertices, so neighbouring faces can keep different
// normals and hard edges.
void AddQuad(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 n) {
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({a, n, {0, 0}});
    m.vertices.push_back({b, n, {1, 0}});
    m.vertices.push_back({c, n, {1, 1}});
    m.vertices.push_back({d, n, {0, 1}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

}  // namespace

MeshData Box(glm::vec3 size) {
    MeshData m;
    glm::vec3 h = size * 0.5f;
    // Each face: corners counter-clockwise seen from outside.
    AddQuad(m, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {0, 0, 1});
    AddQuad(m, {h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {0, 0, -1});
    AddQuad(m, {h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {1, 0, 0});
    AddQuad(m, {-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, {-1, 0, 0});
    AddQuad(m, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z}, {0, 1, 0});
    AddQuad(m, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}, {0, -1, 0});
    return m;
}

MeshData Cylinder(float radius, float height, int segments) {
    MeshData m;
    // Fewer than three sides would enclose no volume.
    segments = std::max(3, segments);
    float hh = height * 0.5f;
    // Side.
    for (int i = 0; i <= segments; ++i) {
        // The loop runs to i == segments, so the first column is repeated at the end with u = 1.
        // Sharing it with u = 0 would squeeze the whole texture backwards into the last segment.
        float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
        // The negative sine makes growing angles run counter-clockwise seen from above; the index
        // orders below rely on it.
        glm::vec3 n{std::cos(a), 0.0f, -std::sin(a)};
        float u = static_cast<float>(i) / static_cast<float>(segments);
        m.vertices.push_back({n * radius + glm::vec3(0, -hh, 0), n, {u, 0}});
        m.vertices.push_back({n * radius + glm::vec3(0, hh, 0), n, {u, 1}});
    }
    for (int i = 0; i < segments; ++i) {
        // Columns are bottom/top pairs, so segment 0 uses vertices 0, 2, 3 and 0, 3, 1.
        auto b = static_cast<std::uint32_t>(i * 2);
        m.indices.insert(m.indices.end(), {b, b + 2, b + 3, b, b + 3, b + 1});
    }
    // Caps: centre plus rim, uv as a disc in the unit square (coin faces).
    // The bottom face's u runs the other way, so that a coin lying upside
    // down shows its face the right way round, not mirrored.
    for (int cap = 0; cap < 2; ++cap) {
        float y = cap == 0 ? hh : -hh;
        float uSign = cap == 0 ? 0.5f : -0.5f;
        glm::vec3 n{0, cap == 0 ? 1.0f : -1.0f, 0};
        // Caps get their own rim vertices because their normals point along Y, not outwards. With
        // 24 segments the side takes 50 vertices, so the top centre is 50, its rim 51 to 75, and
        // the bottom centre 76.
        auto centre = static_cast<std::uint32_t>(m.vertices.size());
        m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
        for (int i = 0; i <= segments; ++i) {
            float a = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
            float c = std::cos(a), s = -std::sin(a);
            m.vertices.push_back({{c * radius, y, s * radius}, n, {0.5f + uSign * c, 0.5f - 0.5f * s}});
        }
        for (int i = 0; i < segments; ++i) {
            auto a = centre + 1 + static_cast<std::uint32_t>(i);
            // The bottom is seen from below, where the same rim order looks clockwise, so its
            // triangles are reversed.
            if (cap == 0)
                m.indices.insert(m.indices.end(), {centre, a, a + 1});
            else
                m.indices.insert(m.indices.end(), {centre, a + 1, a});
        }
    }
    return m;
}

MeshData Plane(float width, float depth) {
    MeshData m;
    float w = width * 0.5f, d = depth * 0.5f;
    AddQuad(m, {-w, 0, d}, {w, 0, d}, {w, 0, -d}, {-w, 0, -d}, {0, 1, 0});
    return m;
}

MeshData Sphere(float radius, int rings, int segments) {
    MeshData m;
    // Two rings are the least that leave a row of vertices between the poles.
    rings = std::max(2, rings);
    segments = std::max(3, segments);
    for (int r = 0; r <= rings; ++r) {
        float v = static_cast<float>(r) / static_cast<float>(rings);
        float theta = v * glm::pi<float>();
        // As on the cylinder, the seam column is stored twice, for u = 0 and u = 1. The poles are
        // whole rows too, one vertex per column, so that each keeps its own u.
        for (int s = 0; s <= segments; ++s) {
            float u = static_cast<float>(s) / static_cast<float>(segments);
            float phi = u * glm::two_pi<float>();
            glm::vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta), -std::sin(theta) * std::sin(phi)};
            m.vertices.push_back({n * radius, n, {u, 1.0f - v}});
        }
    }
    // Vertices per row: 25 for 24 segments, so vertex 25 lies directly below vertex 0. At each
    // pole one triangle per segment collapses, because its two pole corners coincide.
    auto row = static_cast<std::uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            std::uint32_t a = static_cast<std::uint32_t>(r) * row + static_cast<std::uint32_t>(s);
            std::uint32_t b = a + row;
            m.indices.insert(m.indices.end(), {a, b, b + 1, a, b + 1, a + 1});
        }
    }
    return m;
}

MeshData Quad() {
    MeshData m;
    AddQuad(m, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, 1});
    return m;
}

void Append(MeshData& into, const MeshData& part, const glm::mat4& transform) {
    auto base = static_cast<std::uint32_t>(into.vertices.size());
    // Under uneven scaling the plain matrix would tilt normals off their surface. `transform` must
    // be invertible, so no axis may be scaled to 0.
    glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    for (const MeshVertex& v : part.vertices) {
        into.vertices.push_back({glm::vec3(transform * glm::vec4(v.position, 1.0f)),
                                 glm::normalize(normalMatrix * v.normal), v.uv});
    }
    // Part indices are shifted past the vertices already there: appended to a box of 24 vertices,
    // index 0 becomes 24. `part` must not be `into` itself, as both loops grow `into` while
    // reading `part`.
    for (std::uint32_t i : part.indices) into.indices.push_back(base + i);
}

}  // namespace tumbla::mesh
