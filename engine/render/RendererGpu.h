#pragma once
// Private to the renderer's .cpp files: the GL objects behind Renderer.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <epoxy/gl.h>
#include <glm/mat4x4.hpp>

#include "engine/base/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shaders.h"
#include "engine/render/UiGeometry.h"

namespace tumbla {

struct GpuMesh {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ebo = 0;
    GLsizei indexCount = 0;
};

struct GpuTexture {
    GLuint id = 0;
    std::uint64_t version = 0;
    std::weak_ptr<Image> owner;  // the GPU copy dies with its Image
    int width = 0;
    int height = 0;
};

struct InstanceData {
    glm::mat4 model;
    glm::vec4 tint;
};

struct SpriteVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec4 color;
};

enum class Wrap { Clamp, Repeat };

// One see-through thing to sort: exactly one of the pointers is set.
struct TransparentItem {
    float depth = 0.0f;  // along the view axis
    const MeshDraw* draw = nullptr;
    const MeshBatch* batch = nullptr;
    const WorldSprite* sprite = nullptr;
};

struct Renderer::Gpu {
    std::vector<GpuMesh> meshes;  // index = MeshId; 0 unused
    GLuint instanceVbo = 0;
    GLuint spriteVao = 0;
    GLuint spriteVbo = 0;
    GLuint clampSampler = 0;
    GLuint repeatSampler = 0;
    std::unique_ptr<ShaderProgram> mesh;
    std::unique_ptr<ShaderProgram> sprite;
    std::unique_ptr<ShaderProgram> gray;
    std::unique_ptr<ShaderProgram> flowlight;
    std::unique_ptr<ShaderProgram> roundHole;
    std::unordered_map<std::uint64_t, GpuTexture> textures;
    ImagePtr white;
    ImagePtr dot;
    std::vector<InstanceData> instances;
    std::vector<SpriteVertex> spriteVertices;
    std::vector<UiVertex> uiVertices;
    std::vector<TransparentItem> transparent;
    std::vector<glm::ivec4> masks;
    std::unordered_set<std::string> warnedEffects;

    ~Gpu();
    // The GL texture for `image` (the white texture for null), uploaded or
    // refreshed as needed, bound to unit 0 with the given wrap.
    const GpuTexture& Bind(const ImagePtr& image, Wrap wrap, RenderStats& stats);
    // Frees textures whose Image no longer exists.
    void Sweep();
    // Streams vertices into the sprite buffer and draws them as triangles.
    void DrawSprites(const SpriteVertex* vertices, size_t count, RenderStats& stats);
};

}  // namespace tumbla
