#pragma once
// The OpenGL 3.3 renderer: draws a RenderFrame (3D pass, then the UI canvas)
// into the current context's default framebuffer, and reads it back for
// screenshots. Owns GPU resources only: meshes, textures cached by Image id
// (re-uploaded when the Image's version changes, freed when the Image dies),
// text images, shader programs. Needs a current GL context (see Window);
// absent when headless.

#include <cstdint>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/base/AtomicFile.h"
#include "engine/base/Image.h"
#include "engine/render/MeshData.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/TextCache.h"

namespace tumbla {

struct RendererDef {
    bool instancing = true;  // draw MeshBatch items with one instanced call
    TextCacheDef text;
};

// Counts for the last Render() call.
struct RenderStats {
    int drawCalls = 0;
    int instances = 0;
    std::int64_t triangles = 0;
    int textureUploads = 0;
    int texturesCached = 0;
    int textsCached = 0;
};

class Renderer {
public:
    // Builds shaders and the built-in meshes. Null (with an error line) when
    // the context cannot run them.
    static std::unique_ptr<Renderer> Create(const RendererDef& def = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Uploads a mesh built in code; the id stays valid for the renderer's life.
    MeshId AddMesh(const MeshData& mesh);

    // Draws the frame into a drawable of `size` pixels. Call once per frame
    // before Window::Present().
    void Render(const RenderFrame& frame, glm::ivec2 size);

    // The pixels of the last rendered frame, rows top to bottom. Call after
    // Render() and before Present().
    ImagePtr ReadPixels(glm::ivec2 size);
    [[nodiscard]] IoResult SaveScreenshot(const std::string& path, glm::ivec2 size);

    // Waits until the GPU has finished the frame (timing runs only).
    void Finish();
    // "GL version / renderer" of the current context, for logs.
    std::string Describe() const;

    void SetInstancing(bool enabled) { def.instancing = enabled; }
    const RenderStats& Stats() const { return stats; }

    struct Gpu;  // GL objects; defined in the renderer's private header

private:
    Renderer() = default;
    void DrawOpaque(const RenderFrame& frame);
    void DrawTransparent(const RenderFrame& frame);
    void DrawParticles(const RenderFrame& frame);
    void DrawUi(const RenderFrame& frame, glm::ivec2 size);

    RendererDef def;
    std::unique_ptr<Gpu> gpu;
    std::unique_ptr<TextCache> text;
    RenderStats stats;
};

}  // namespace tumbla
