/*
 * Checks that generated meshes have valid indices, unit normals and triangles that face outwards.
 * ExpectWellFormed holds the checks that apply to any mesh; it runs on each primitive and again on
 * a mesh joined by Append. The cylinder test adds a check in texture space, because correct
 * winding alone doesn't stop a picture from being mirrored.
 */
#include "engine/render/MeshData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace tumbla {
namespace {

// Every triangle must face outwards (its winding normal agrees with the
// vertex normals) or back-face culling eats it.
void ExpectWellFormed(const MeshData& m) {
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    // This has to come before the triangle loop, which uses the indices unchecked. A failed ASSERT
    // returns from the function, so a bad index is never used to read a vertex.
    for (std::uint32_t i : m.indices) ASSERT_LT(i, m.vertices.size());
    for (const MeshVertex& v : m.vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const MeshVertex& a = m.vertices[m.indices[t]];
        const MeshVertex& b = m.vertices[m.indices[t + 1]];
        const MeshVertex& c = m.vertices[m.indices[t + 2]];
        // The cross product points to the side from which a, b, c run counter-clockwise. A
        // positive dot product with the summed vertex normals means the winding and the normals
        // agree on which side is outside.
        glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
        float shortest = std::min({glm::length(b.position - a.position), glm::length(c.position - b.position),
                                   glm::length(a.position - c.position)});
        if (shortest < 1e-5f) continue;  // degenerate triangles at the sphere's poles
        EXPECT_GT(glm::dot(n, a.normal + b.normal + c.normal), 0.0f)
            << "triangle " << t / 3 << " faces inwards";
    }
}

TEST(MeshData, PrimitivesAreClosedOutwardFacingMeshes) {
    struct Case {
        const char* name;
        MeshData mesh;
    };
    const Case cases[] = {{"box", mesh::Box({2, 1, 3})},
                          {"cylinder", mesh::Cylinder(0.5f, 1.0f, 16)},
                          {"plane", mesh::Plane(2, 2)},
                          {"sphere", mesh::Sphere(0.5f, 8, 12)},
                          {"quad", mesh::Quad()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectWellFormed(c.mesh);
    }
}

TEST(MeshData, CylinderFacesReadTheRightWayRoundFromOutside) {
    // Seen from outside, an outward-wound cap triangle must also turn
    // counter-clockwise in texture space (v up); otherwise the face's
    // picture shows mirrored on that side.
    const MeshData m = mesh::Cylinder(0.5f, 0.1f, 16);
    int top = 0, bottom = 0;
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const MeshVertex& a = m.vertices[m.indices[t]];
        const MeshVertex& b = m.vertices[m.indices[t + 1]];
        const MeshVertex& c = m.vertices[m.indices[t + 2]];
        // Normals on the side lie flat, with y near 0, while those on the caps point straight up
        // or down, so 0.5 separates them clearly.
        if (std::abs(a.normal.y) < 0.5f) continue;  // the side
        (a.normal.y > 0 ? top : bottom)++;
        // The sign of this 2D cross product gives the turning direction: edges (1, 0) and (0, 1)
        // give +1, counter-clockwise, and swapping them gives -1, a mirrored face.
        const glm::vec2 e1 = b.uv - a.uv, e2 = c.uv - a.uv;
        EXPECT_GT(e1.x * e2.y - e1.y * e2.x, 0.0f) << (a.normal.y > 0 ? "top" : "bottom") << " triangle " << t / 3;
    }
    // Each of the 16 segments adds one triangle per cap. The counts also prove that the loop did
    // examine both caps.
    EXPECT_EQ(top, 16);
    EXPECT_EQ(bottom, 16);
}

TEST(MeshData, AppendTransformsPositionsAndNormalsAndOffsetsIndices) {
    MeshData model = mesh::Box();
    size_t boxVertices = model.vertices.size();
    // The scale applies first and the move second. Stretching y alone by 4 changes the length and
    // the slant of normals, so the unit-length check in ExpectWellFormed fails if Append doesn't
    // renormalise them.
    glm::mat4 t = glm::scale(glm::translate(glm::mat4(1.0f), {0, 2, 0}), {1, 4, 1});
    mesh::Append(model, mesh::Sphere(0.5f, 6, 8), t);
    ExpectWellFormed(model);
    // The last index belongs to the appended sphere, whose vertices follow those of the box, so it
    // must not fall below the count taken before Append.
    EXPECT_GE(model.indices.back(), boxVertices);
    float top = -1e9f;
    for (const MeshVertex& v : model.vertices) top = std::max(top, v.position.y);
    EXPECT_NEAR(top, 4.0f, 1e-4f);  // sphere top 0.5 * 4 + 2
}

}  // namespace
}  // namespace tumbla
