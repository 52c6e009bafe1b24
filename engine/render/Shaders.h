#pragma once
// GLSL 330 core programs: the lit mesh program and the sprite/UI programs,
// one per named effect. Needs a current GL context.

#include <memory>
#include <string>
#include <unordered_map>

#include <epoxy/gl.h>

namespace tumbla {

class ShaderProgram {
public:
    // Compiles and links; null (with the driver's log in the engine log) on failure.
    static std::unique_ptr<ShaderProgram> Build(const std::string& name, const char* vertex,
                                                const char* fragment);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    GLuint Id() const { return id; }
    // -1 when the program has no such active uniform. Cached per name.
    GLint Location(const std::string& uniform);

private:
    ShaderProgram() = default;
    GLuint id = 0;
    std::unordered_map<std::string, GLint> locations;
};

namespace shader_source {
extern const char* const MeshVertex;
extern const char* const MeshFragment;
extern const char* const SpriteVertex;
extern const char* const SpriteFragment;     // texture * colour
extern const char* const GrayFragment;       // "Gray"
extern const char* const FlowlightFragment;  // "UI/Unlit/Flowlight"
extern const char* const RoundHoleFragment;  // "UI/RoundHole"
}  // namespace shader_source

}  // namespace tumbla
