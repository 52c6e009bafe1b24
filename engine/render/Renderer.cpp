/*
 * Draws a RenderFrame with OpenGL and owns the GPU copies of meshes and textures. Create builds
 * the shaders, buffers, samplers and built-in meshes; after that, Render clears the target and
 * draws opaque meshes, see-through ones sorted by depth, particles, and last the UI. The passes
 * share GL state: each relies on the blend, depth and culling settings left by the one before, so
 * a pass that changes them must put them back. All of it needs the GL context to be current,
 * destruction included.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/base/EngineLog.h"
#include "engine/image/ImageCodec.h"
#include "engine/render/RendererGpu.h"

namespace tumbla {

namespace {

// Bind uses this single opaque white texel when a material has no usable picture.
ImagePtr MakeWhite() {
    auto image = std::make_shared<Image>();
    image->width = image->height = 1;
    image->rgba = {255, 255, 255, 255};
    return image;
}

// A soft round dot: the default particle picture.
ImagePtr MakeDot() {
    auto image = std::make_shared<Image>();
    const int n = 32;
    image->width = image->height = n;
    image->rgba.resize(n * n * 4);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Distances are taken at texel centres, so the dot is symmetric: for n = 32, x = 0
            // gives -0.96875 and x = 31 gives 0.96875.
            float dx = (static_cast<float>(x) + 0.5f) / n * 2.0f - 1.0f;
            float dy = (static_cast<float>(y) + 0.5f) / n * 2.0f - 1.0f;
            float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            std::uint8_t* p = &image->rgba[static_cast<size_t>(y * n + x) * 4];
            p[0] = p[1] = p[2] = 255;
            // Squaring softens the edge: halfway out a is 0.5, which stores alpha 63 rather than
            // 127.
            p[3] = static_cast<std::uint8_t>(a * a * 255.0f);
        }
    }
    return image;
}

// Copies a mesh into GPU buffers and records its vertex layout in a vertex array. `instanceVbo`
// must already exist, because the layout refers to it; its contents may come later.
GpuMesh Upload(const MeshData& data, GLuint instanceVbo) {
    GpuMesh m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ebo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    // The vertex array remembers the element buffer binding, so this must happen while the array
    // is bound, and the buffer must not be unbound before the array is.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)), data.indices.data(),
                 GL_STATIC_DRAW);
    // Instance attributes read the shared instance buffer; they are enabled
    // only for instanced draws.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // Attributes 3 to 6 are the four columns of the model matrix and 7 is the tint. Each pointer
    // captures the buffer bound at that moment, and divisor 1 advances it once per instance
    // instead of once per vertex.
    for (GLuint i = 0; i < 5; ++i) {
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(static_cast<size_t>(i) * sizeof(glm::vec4)));
        glVertexAttribDivisor(3 + i, 1);
    }
    glBindVertexArray(0);
    m.indexCount = static_cast<GLsizei>(data.indices.size());
    return m;
}

glm::vec3 Translation(const glm::mat4& m) {
    return glm::vec3(m[3]);
}

}  // namespace

// Deletes GL objects by name, so the context that made them must still be current.
Renderer::Gpu::~Gpu() {
    for (GpuMesh& m : meshes) {
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ebo) glDeleteBuffers(1, &m.ebo);
    }
    for (auto& [id, t] : textures) glDeleteTextures(1, &t.id);
    if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
    if (spriteVbo) glDeleteBuffers(1, &spriteVbo);
    if (spriteVao) glDeleteVertexArrays(1, &spriteVao);
    if (clampSampler) glDeleteSamplers(1, &clampSampler);
    if (repeatSampler) glDeleteSamplers(1, &repeatSampler);
}

// Binds an image to texture unit 0 with the wanted wrap mode, uploading it first if the cached
// copy is out of date. A null image, one without size, or one with too few bytes is replaced by
// white: a 2x2 picture needs 16 bytes, and with fewer the upload would read past the end of the
// buffer.
const GpuTexture& Renderer::Gpu::Bind(const ImagePtr& requested, Wrap wrap, RenderStats& stats) {
    const ImagePtr& image = requested && requested->width > 0 && requested->height > 0 &&
                                    requested->rgba.size() >= static_cast<size_t>(requested->width) *
                                                                  static_cast<size_t>(requested->height) * 4
                                ? requested
                                : white;
    GpuTexture& t = textures[image->id];
    if (!t.id) {
        glGenTextures(1, &t.id);
        // The cache does not keep the image alive; Sweep uses this reference to notice that it is
        // gone.
        t.owner = image;
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, t.id);
    // Pixels edited in place reach the GPU only if the image's version changes too.
    if (t.version != image->version) {
        // Unpack settings are global GL state, so a row length left by other code would skew the
        // upload.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image->rgba.data());
        t.version = image->version;
        t.width = image->width;
        t.height = image->height;
        ++stats.textureUploads;
    }
    // A sampler object overrides the texture's own parameters, which lets one cached texture be
    // clamped in one draw and repeated in the next.
    glBindSampler(0, wrap == Wrap::Repeat ? repeatSampler : clampSampler);
    return t;
}

// Frees textures whose image no longer exists. Render calls this before drawing, so no texture
// bound for the current frame is deleted.
void Renderer::Gpu::Sweep() {
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
}

// Draws a plain triangle list, three vertices per triangle, with whatever program, texture and
// blending are set by the caller. The buffer is given new storage on each call, so earlier draws
// still in flight keep their data.
void Renderer::Gpu::DrawSprites(const SpriteVertex* vertices, size_t count, RenderStats& stats) {
    if (count == 0) return;
    glBindVertexArray(spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(SpriteVertex)), vertices,
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
    ++stats.drawCalls;
    stats.triangles += static_cast<std::int64_t>(count / 3);
}

// Returns null if a shader fails to build or GL reports an error during set-up; whatever was
// created by then is released with `r`.
std::unique_ptr<Renderer> Renderer::Create(const RendererDef& def) {
    std::unique_ptr<Renderer> r(new Renderer());
    r->def = def;
    r->gpu = std::make_unique<Gpu>();
    Gpu& g = *r->gpu;
    g.mesh = ShaderProgram::Build("mesh", shader_source::MeshVertex, shader_source::MeshFragment);
    g.sprite = ShaderProgram::Build("sprite", shader_source::SpriteVertex, shader_source::SpriteFragment);
    g.gray = ShaderProgram::Build("Gray", shader_source::SpriteVertex, shader_source::GrayFragment);
    g.flowlight = ShaderProgram::Build("UI/Unlit/Flowlight", shader_source::SpriteVertex,
                                       shader_source::FlowlightFragment);
    g.roundHole =
        ShaderProgram::Build("UI/RoundHole", shader_source::SpriteVertex, shader_source::RoundHoleFragment);
    if (!g.mesh || !g.sprite || !g.gray || !g.flowlight || !g.roundHole) return nullptr;

    // This buffer has to exist before the first AddMesh, since each mesh's vertex array points
    // into it.
    glGenBuffers(1, &g.instanceVbo);
    glGenVertexArrays(1, &g.spriteVao);
    glGenBuffers(1, &g.spriteVbo);
    glBindVertexArray(g.spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.spriteVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                          reinterpret_cast<void*>(offsetof(SpriteVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                          reinterpret_cast<void*>(offsetof(SpriteVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex),
                          reinterpret_cast<void*>(offsetof(SpriteVertex, color)));
    glBindVertexArray(0);

    // Both samplers filter linearly without mipmaps. Only level 0 is ever uploaded, and GL's
    // default minifying filter would treat such textures as incomplete.
    for (GLuint* sampler : {&g.clampSampler, &g.repeatSampler}) {
        glGenSamplers(1, sampler);
        GLint wrap = sampler == &g.clampSampler ? GL_CLAMP_TO_EDGE : GL_REPEAT;
        glSamplerParameteri(*sampler, GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(*sampler, GL_TEXTURE_WRAP_T, wrap);
        glSamplerParameteri(*sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(*sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    g.white = MakeWhite();
    g.dot = MakeDot();

    // Slot 0 stays empty so that 0 is never a valid id. The shapes must then be added in the order
    // of the builtin_mesh constants, Box as 1 through Quad as 5; anything inserted between them
    // would shift the later ids.
    g.meshes.resize(1);
    r->AddMesh(mesh::Box());
    r->AddMesh(mesh::Cylinder());
    r->AddMesh(mesh::Plane());
    r->AddMesh(mesh::Sphere());
    r->AddMesh(mesh::Quad());
    r->text = std::make_unique<TextCache>(def.text);
    // GL keeps errors until they are read, so one raised before Create and never collected makes
    // it fail here as well.
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        EngineLog::Write(LogSeverity::Error, "[render] GL error during set-up: " + std::to_string(error));
        return nullptr;
    }
    return r;
}

Renderer::~Renderer() = default;

// The id is the position in the mesh list, so the first mesh added after the five built-in ones
// gets 6. Entries are only appended, which keeps ids already handed out valid.
MeshId Renderer::AddMesh(const MeshData& mesh) {
    gpu->meshes.push_back(Upload(mesh, gpu->instanceVbo));
    return static_cast<MeshId>(gpu->meshes.size() - 1);
}

namespace {

// Borrowed pointers passed to the mesh helpers during one pass; nothing here is owned.
struct MeshContext {
    Renderer::Gpu* gpu;
    ShaderProgram* program;
    RenderStats* stats;
    bool instancing;
};

// Uniforms of one material; binds its texture.
void ApplyMaterial(MeshContext& c, const Material& m, const glm::vec4* uvTransform = nullptr) {
    ShaderProgram& p = *c.program;
    glUniform4fv(p.Location("uColor"), 1, glm::value_ptr(m.color));
    glUniform3fv(p.Location("uEmissive"), 1, glm::value_ptr(m.emissive));
    glUniform1f(p.Location("uSpecular"), m.specular);
    glUniform1i(p.Location("uUnlit"), m.unlit ? 1 : 0);
    // Image rows are stored top first, mesh uvs have v up.
    glm::vec4 uv = uvTransform ? *uvTransform
                               : glm::vec4(m.textureScale.x, -m.textureScale.y, m.textureOffset.x,
                                           1.0f - m.textureOffset.y);
    // The uniform holds scale in xy and offset in zw. Default settings give (1, -1, 0, 1), which
    // sends mesh v = 0 to 1, the bottom row of the picture.
    glUniform4fv(p.Location("uUvTransform"), 1, glm::value_ptr(uv));
    c.gpu->Bind(m.texture, Wrap::Repeat, *c.stats);
}

// Draws `count` copies of a mesh, in one instanced call or one call per copy. `colors` may be null
// for no tint, otherwise it must hold `count` entries. ApplyMaterial has to run first, as uniforms
// and texture are taken as they stand.
void DrawMesh(MeshContext& c, MeshId id, const glm::mat4* models, const glm::vec4* colors, size_t count) {
    // Id 0 and ids that were never handed out draw nothing.
    if (id == 0 || id >= c.gpu->meshes.size() || count == 0) return;
    const GpuMesh& mesh = c.gpu->meshes[id];
    glBindVertexArray(mesh.vao);
    // A single copy takes the other branch, which saves filling the instance buffer for one
    // matrix.
    if (c.instancing && count > 1) {
        auto& inst = c.gpu->instances;
        inst.resize(count);
        for (size_t i = 0; i < count; ++i) inst[i] = {models[i], colors ? colors[i] : glm::vec4(1.0f)};
        glBindBuffer(GL_ARRAY_BUFFER, c.gpu->instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(InstanceData)), inst.data(),
                     GL_STREAM_DRAW);
        for (GLuint a = 3; a < 8; ++a) glEnableVertexAttribArray(a);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(count));
        for (GLuint a = 3; a < 8; ++a) glDisableVertexAttribArray(a);
        ++c.stats->drawCalls;
    } else {
        // While these arrays are disabled, the shader reads the constant values set by
        // glVertexAttrib4fv, so the same program serves both branches.
        for (GLuint a = 3; a < 8; ++a) glDisableVertexAttribArray(a);
        for (size_t i = 0; i < count; ++i) {
            for (GLuint col = 0; col < 4; ++col)
                glVertexAttrib4fv(3 + col, glm::value_ptr(models[i][static_cast<int>(col)]));
            glm::vec4 tint = colors ? colors[i] : glm::vec4(1.0f);
            glVertexAttrib4fv(7, glm::value_ptr(tint));
            glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
            ++c.stats->drawCalls;
        }
    }
    c.stats->instances += static_cast<int>(count);
    // A default cylinder has 288 indices, or 96 triangles, so ten coins add 960.
    c.stats->triangles += static_cast<std::int64_t>(mesh.indexCount / 3) * static_cast<std::int64_t>(count);
}

// Selects the mesh program and sets the uniforms that stay the same for the whole frame. The
// opaque and transparent passes both depend on it and do not select the program again.
void BeginMeshPass(Renderer::Gpu& gpu, const RenderFrame& frame, glm::ivec2 size) {
    ShaderProgram& p = *gpu.mesh;
    glUseProgram(p.Id());
    glm::vec2 viewport(size);
    glm::mat4 viewProj = camera::ProjectionMatrix(frame.camera, viewport) * camera::ViewMatrix(frame.camera);
    glUniformMatrix4fv(p.Location("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    // The light's direction is the way it travels, while shading needs the way towards it. A zero
    // direction cannot be normalised, so the light then comes from straight above.
    glm::vec3 toLight =
        glm::length(frame.light.direction) > 0 ? -glm::normalize(frame.light.direction) : glm::vec3(0, 1, 0);
    glUniform3fv(p.Location("uToLight"), 1, glm::value_ptr(toLight));
    glm::vec3 lightColor = frame.light.color * frame.light.intensity;
    glUniform3fv(p.Location("uLightColor"), 1, glm::value_ptr(lightColor));
    glUniform3fv(p.Location("uAmbient"), 1, glm::value_ptr(frame.ambient));
    glUniform3fv(p.Location("uCameraPosition"), 1, glm::value_ptr(frame.camera.position));
    glUniform1i(p.Location("uTexture"), 0);
}

}  // namespace

void Renderer::Render(const RenderFrame& frame, glm::ivec2 size) {
    stats = {};
    gpu->Sweep();
    glViewport(0, 0, size.x, size.y);
    // Clearing obeys both the scissor test and the depth mask, so a leftover scissor would clear
    // only part of the window and a disabled mask would keep the old depths.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(frame.camera.clearColor.r, frame.camera.clearColor.g, frame.camera.clearColor.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    BeginMeshPass(*gpu, frame, size);
    DrawOpaque(frame);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: at source alpha 0.5 over 1
    // this gives 0.5 + 0.5 = 1, where using source alpha for both would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The depth test stays on, so solid objects still hide what is behind them, but see-through
    // surfaces no longer block one another.
    glDepthMask(GL_FALSE);
    DrawTransparent(frame);
    DrawParticles(frame);
    // Depth writes are switched back on before the UI pass.
    glDepthMask(GL_TRUE);
    DrawUi(frame, size);
    glBindVertexArray(0);
    text->EndFrame();
    stats.texturesCached = static_cast<int>(gpu->textures.size());
    stats.textsCached = static_cast<int>(text->Size());
}

void Renderer::DrawOpaque(const RenderFrame& frame) {
    MeshContext c{gpu.get(), gpu->mesh.get(), &stats, def.instancing};
    for (const MeshDraw& d : frame.opaque) {
        ApplyMaterial(c, d.material);
        DrawMesh(c, d.mesh, &d.model, nullptr, 1);
    }
    for (const MeshBatch& b : frame.batches) {
        if (b.transparent || b.models.empty()) continue;
        ApplyMaterial(c, b.material);
        // Tints are used only when there is exactly one per model; any other count draws the batch
        // untinted instead of reading past the list.
        DrawMesh(c, b.mesh, b.models.data(), b.colors.size() == b.models.size() ? b.colors.data() : nullptr,
                 b.models.size());
    }
}

void Renderer::DrawTransparent(const RenderFrame& frame) {
    // Everything see-through sorted far to near by depth along the view axis.
    using Item = TransparentItem;
    // The list is kept between frames to reuse its memory. Its entries point into `frame`, so they
    // are meaningful only during this call.
    std::vector<Item>& items = gpu->transparent;
    items.clear();
    glm::vec3 eye = frame.camera.position;
    glm::vec3 forward = camera::Forward(frame.camera);
    auto depthOf = [&](const glm::mat4& m) { return glm::dot(Translation(m) - eye, forward); };
    for (const MeshDraw& d : frame.transparent) items.push_back({depthOf(d.model), &d, nullptr, nullptr});
    for (const MeshBatch& b : frame.batches)
        if (b.transparent && !b.models.empty())
            items.push_back({depthOf(b.models.front()), nullptr, &b, nullptr});
    for (const WorldSprite& s : frame.sprites) items.push_back({depthOf(s.model), nullptr, nullptr, &s});
    if (items.empty()) return;
    // Larger depth comes first, so an item at 12 is drawn before one at 5 and is blended over by
    // it. Items at equal depth keep the order they were queued in: meshes, batches, sprites.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.depth > b.depth; });

    MeshContext c{gpu.get(), gpu->mesh.get(), &stats, def.instancing};
    for (const Item& item : items) {
        if (item.draw) {
            glEnable(GL_CULL_FACE);
            ApplyMaterial(c, item.draw->material);
            DrawMesh(c, item.draw->mesh, &item.draw->model, nullptr, 1);
        } else if (item.batch) {
            glEnable(GL_CULL_FACE);
            const MeshBatch& b = *item.batch;
            ApplyMaterial(c, b.material);
            DrawMesh(c, b.mesh, b.models.data(),
                     b.colors.size() == b.models.size() ? b.colors.data() : nullptr, b.models.size());
        } else {
            const WorldSprite& s = *item.sprite;
            // Sprites are flat and can be looked at from behind, where culling would make them
            // vanish.
            glDisable(GL_CULL_FACE);
            Material m;
            m.color = s.color;
            m.texture = s.sprite.image;
            m.unlit = true;
            glm::vec2 imageSize =
                s.sprite.image ? glm::vec2(s.sprite.image->width, s.sprite.image->height) : glm::vec2(1.0f);
            glm::vec4 r = SpriteUvRect(s.sprite, imageSize);
            // r holds left, top, right and bottom in texture coordinates. For (0.25, 0, 0.5, 0.5)
            // this gives scale (0.25, -0.5) and offset (0.25, 0.5), so the quad's top right corner
            // lands on (0.5, 0).
            glm::vec4 uv{r.z - r.x, r.y - r.w, r.x, r.w};
            ApplyMaterial(c, m, &uv);
            // Replaces the repeat sampler that ApplyMaterial has just bound; otherwise filtering
            // at the picture's edge would blend in texels from the opposite side.
            glBindSampler(0, gpu->clampSampler);
            glm::mat4 model = s.model;
            if (s.billboard) {
                // The lengths of the first two columns are the model's scale along x and y. Its
                // rotation is then replaced by the camera's, which turns the quad to face the
                // view.
                glm::vec3 scale{glm::length(glm::vec3(s.model[0])), glm::length(glm::vec3(s.model[1])), 1.0f};
                model = glm::translate(glm::mat4(1.0f), Translation(s.model)) *
                        glm::mat4_cast(frame.camera.rotation) * glm::scale(glm::mat4(1.0f), scale);
            }
            DrawMesh(c, builtin_mesh::Quad, &model, nullptr, 1);
        }
    }
    // The last item may have been a sprite, which leaves culling off.
    glEnable(GL_CULL_FACE);
}

// Expands each particle into a camera-facing quad and draws each set with one call. Particles are
// not sorted by depth; they are drawn in list order, after all other transparent objects.
void Renderer::DrawParticles(const RenderFrame& frame) {
    if (frame.particles.empty()) return;
    glDisable(GL_CULL_FACE);
    ShaderProgram& p = *gpu->sprite;
    glUseProgram(p.Id());
    GLint viewport[4];
    // Reads back the viewport that Render set, so the projection has the same aspect as the mesh
    // pass.
    glGetIntegerv(GL_VIEWPORT, viewport);
    glm::mat4 viewProj = camera::ProjectionMatrix(frame.camera, glm::vec2(viewport[2], viewport[3])) *
                         camera::ViewMatrix(frame.camera);
    glUniformMatrix4fv(p.Location("uMvp"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform1i(p.Location("uTexture"), 0);
    // The axes are half a unit long because corners lie on both sides of the centre: size 0.3
    // reaches 0.15 each way.
    glm::vec3 right = frame.camera.rotation * glm::vec3(0.5f, 0, 0);
    glm::vec3 up = frame.camera.rotation * glm::vec3(0, 0.5f, 0);
    for (const ParticleDraw& d : frame.particles) {
        if (d.particles.empty()) continue;
        const ImagePtr& image = d.sprite.image ? d.sprite.image : gpu->dot;
        gpu->Bind(image, Wrap::Clamp, stats);
        glm::vec4 r = SpriteUvRect(d.sprite, glm::vec2(image->width, image->height));
        // Set for every entry, since the one before may have used the other mode.
        if (d.blend == BlendMode::Additive)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        auto& v = gpu->spriteVertices;
        v.clear();
        for (const Particle& pt : d.particles) {
            glm::vec3 rx = right * pt.size, uy = up * pt.size;
            SpriteVertex a{pt.position - rx - uy, {r.x, r.w}, pt.color};
            SpriteVertex b{pt.position + rx - uy, {r.z, r.w}, pt.color};
            SpriteVertex cc{pt.position + rx + uy, {r.z, r.y}, pt.color};
            SpriteVertex e{pt.position - rx + uy, {r.x, r.y}, pt.color};
            // Two triangles without an index buffer make six vertices per particle, so 200
            // particles send 1200.
            v.insert(v.end(), {a, b, cc, a, cc, e});
        }
        gpu->DrawSprites(v.data(), v.size(), stats);
    }
    // An additive set may have come last, so normal blending is restored for the passes that
    // follow.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
}

// Blocks until the GPU has completed every command issued so far.
void Renderer::Finish() {
    glFinish();
}

// glGetString can return null, for instance without a current context, and "?" then takes its
// place.
std::string Renderer::Describe() const {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return std::string(version ? version : "?") + " / " + (name ? name : "?");
}

// Copies the back buffer into an Image, or returns null for an empty size. Call it after Render
// and before the buffers are swapped, because the back buffer's contents are undefined after a
// swap.
ImagePtr Renderer::ReadPixels(glm::ivec2 size) {
    if (size.x <= 0 || size.y <= 0) return nullptr;
    auto image = std::make_shared<Image>();
    image->width = size.x;
    image->height = size.y;
    std::vector<std::uint8_t> raw(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4);
    // Rows must arrive tightly packed to match the size of `raw`; leftover pack settings could
    // make GL write beyond it.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // GL rows run bottom-up; Image rows top-down. The window is opaque.
    image->rgba.resize(raw.size());
    const size_t row = static_cast<size_t>(size.x) * 4;
    // For a height of 3, image row 0 comes from raw row 2, row 1 from row 1 and row 2 from row 0.
    for (int y = 0; y < size.y; ++y)
        std::memcpy(&image->rgba[static_cast<size_t>(y) * row],
                    &raw[static_cast<size_t>(size.y - 1 - y) * row], row);
    for (size_t i = 3; i < image->rgba.size(); i += 4) image->rgba[i] = 255;
    return image;
}

// Has the same timing rule as ReadPixels, and reports an empty size as a failure without writing a
// file.
IoResult Renderer::SaveScreenshot(const std::string& path, glm::ivec2 size) {
    ImagePtr image = ReadPixels(size);
    if (!image) return IoResult::Fail("empty drawable");
    return ImageCodec::SavePng(*image, path);
}

}  // namespace tumbla
