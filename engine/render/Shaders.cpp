/*
 * Turns GLSL source text into linked OpenGL programs and holds the source strings themselves. Both
 * stages are compiled first and linked only if both succeeded; a failure goes to the log with the
 * driver's message and yields null, after the GL objects made so far are deleted. A finished
 * program owns its GL name until it is destroyed and remembers the uniform locations it was asked
 * for. The sprite vertex shader outputs vUv and vColor, which the four sprite and effect fragment
 * shaders take as inputs, while the two mesh shaders share an interface of their own.
 */
#include "engine/render/Shaders.h"

#include <vector>

#include "engine/base/EngineLog.h"

namespace tumbla {

namespace {

// Returns 0 on failure, a value GL never uses for a real shader, so Build can test the result
// directly. On success the caller owns the shader and must delete it.
GLuint Compile(const std::string& name, GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    // The null length array tells GL that the source is a null-terminated string.
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed char is allocated, so log.data() is a valid empty string even when
        // the driver reports no log.
        std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1));
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        EngineLog::Write(LogSeverity::Error, "[render] shader " + name + " failed to compile: " + log.data());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// The two stages are compiled before either result is tested, so errors in both reach the log in a
// single attempt.
std::unique_ptr<ShaderProgram> ShaderProgram::Build(const std::string& name, const char* vertex,
                                                    const char* fragment) {
    GLuint vs = Compile(name, GL_VERTEX_SHADER, vertex);
    GLuint fs = Compile(name, GL_FRAGMENT_SHADER, fragment);
    if (!vs || !fs) {
        // One stage may have compiled while the other failed, so the surviving shader has to be
        // released here.
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return nullptr;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only marks it; GL frees it once the program it is attached to
    // goes away. Doing this right after linking covers both the success and the failure path.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1));
        glGetProgramInfoLog(program, length, nullptr, log.data());
        EngineLog::Write(LogSeverity::Error, "[render] program " + name + " failed to link: " + log.data());
        glDeleteProgram(program);
        return nullptr;
    }
    // The constructor is private, which std::make_unique cannot reach, hence the plain new.
    std::unique_ptr<ShaderProgram> result(new ShaderProgram());
    result->id = program;
    return result;
}

ShaderProgram::~ShaderProgram() {
    // Needs the GL context that owns the program to be current, so programs must be destroyed
    // before that context is.
    if (id) glDeleteProgram(id);
}

// The cache is filled on first use. A location of -1 is stored as well, so asking for a uniform
// the linker removed costs one driver query, not one per call; glUniform calls ignore -1.
GLint ShaderProgram::Location(const std::string& uniform) {
    auto it = locations.find(uniform);
    if (it != locations.end()) return it->second;
    GLint location = glGetUniformLocation(id, uniform.c_str());
    locations.emplace(uniform, location);
    return location;
}

namespace shader_source {

// Per-vertex mesh data at 0..2; per-instance model matrix at 3..6 and tint
// at 7 (arrays with divisor 1 when instanced, constant attributes otherwise).
const char* const MeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aTint;
uniform mat4 uViewProj;
uniform vec4 uUvTransform;  // scale xy, offset zw
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vTint;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    // Exact for rotations and axis-aligned scales of the shapes we draw
    // (flat coins, boxes); skewed normals under non-uniform scale of round
    // shapes are accepted to keep per-vertex work low on software GL.
    vNormal = mat3(model) * aNormal;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    vTint = aTint;
    gl_Position = uViewProj * world;
}
)";

// With uUnlit at 0 the colour is base * (ambient + light * diffuse) plus a highlight that is not
// tinted by the base. For base 0.8, ambient 0.2, light 1 and diffuse 0.5 that gives 0.8 * 0.7 =
// 0.56 before the highlight. The normal is renormalised because interpolation and scaling change
// its length, and flipped on back faces so that both sides are lit. Emissive is added in lit and
// unlit mode alike, and alpha comes from the base alone.
const char* const MeshFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vTint;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform vec3 uEmissive;
uniform vec3 uToLight;      // unit vector towards the light
uniform vec3 uLightColor;   // colour * intensity
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform float uSpecular;
uniform int uUnlit;
out vec4 fragColor;
void main() {
    vec4 base = texture(uTexture, vUv) * uColor * vTint;
    vec3 rgb = base.rgb;
    if (uUnlit == 0) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float diffuse = max(dot(n, uToLight), 0.0);
        vec3 toEye = normalize(uCameraPosition - vWorld);
        float highlight = pow(max(dot(n, normalize(uToLight + toEye)), 0.0), 32.0) * uSpecular;
        rgb = base.rgb * (uAmbient + uLightColor * diffuse) + uLightColor * highlight;
    }
    fragColor = vec4(rgb + uEmissive, base.a);
}
)";

// The output names and types must match the inputs of the fragment shaders linked with it, or
// linking fails. The attribute locations 0 to 2 differ in meaning from those of the mesh shader,
// so vertex layouts cannot be swapped between the two.
const char* const SpriteVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMvp;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uMvp * vec4(aPosition, 1.0);
}
)";

// Alpha is multiplied like the other channels but not applied to rgb, so the output has straight
// alpha.
const char* const SpriteFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
)";

// The tint is applied before the conversion, so it changes only the brightness: pure red becomes
// 0.299 grey. The weights add up to 1, which keeps white white.
const char* const GrayFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTexture, vUv) * vColor;
    float g = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    fragColor = vec4(vec3(g), c.a);
}
)";

// A skewed band of light sweeping left to right across the sprite. The
// sprite's own rect inside the texture (_XOffset/_YOffset/_WidthRate/
// _HeightRate, y from the top) makes the sweep local to atlas sprites.
// Progress is _MoveTime * |_MoveSpeed| (0 = band left of the sprite,
// 1 = right of it). _Lengthlitandlar is the soft halo half-width,
// _LargeWidth the bright core, _LittleWidth the offset of a thin trailing
// line, _SkewRadio the slant (x shift per unit of height).
const char* const FlowlightFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec4 _FlowlightColor;
uniform vec4 _Power;
uniform vec4 _MoveSpeed;
uniform vec4 _LargeWidth;
uniform vec4 _LittleWidth;
uniform vec4 _SkewRadio;
uniform vec4 _Lengthlitandlar;
uniform vec4 _MoveTime;
uniform vec4 _WidthRate;
uniform vec4 _HeightRate;
uniform vec4 _XOffset;
uniform vec4 _YOffset;
out vec4 fragColor;
void main() {
    vec4 c = texture(uTexture, vUv) * vColor;
    vec2 local = vec2((vUv.x - _XOffset.x) / max(_WidthRate.x, 1e-5),
                      1.0 - (vUv.y - _YOffset.x) / max(_HeightRate.x, 1e-5));
    float skew = _SkewRadio.x;
    float len = clamp(_Lengthlitandlar.x, 0.0, 0.5);
    float x = local.x + local.y * skew;
    float lo = min(0.0, skew) - len;
    float hi = 1.0 + max(0.0, skew) + len;
    float progress = clamp(_MoveTime.x * abs(_MoveSpeed.x), 0.0, 1.0);
    float centre = mix(lo, hi, progress);
    float d = abs(x - centre);
    float halo = 1.0 - smoothstep(0.0, max(len, 1e-4), d);
    float core = 1.0 - smoothstep(0.0, max(abs(_LargeWidth.x), 1e-4), d);
    float line = 1.0 - smoothstep(0.0, max(abs(_LargeWidth.x) * 0.5, 1e-4), abs(x - centre - _LittleWidth.x));
    float light = (halo * 0.5 + core + line * 0.6) * _Power.x;
    fragColor = vec4(c.rgb + _FlowlightColor.rgb * _FlowlightColor.a * light * c.a, c.a);
}
)";

// Tint with a round hole: _Origin.xy is the hole centre in drawable pixels
// from the centre of the screen (y up), _Origin.z the hole radius in pixels.
const char* const RoundHoleFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec4 _Origin;
uniform vec4 _Color;
uniform vec2 uViewportSize;
out vec4 fragColor;
void main() {
    vec2 p = gl_FragCoord.xy - floor(uViewportSize * 0.5);
    float dist = length(p - _Origin.xy);
    float outside = smoothstep(_Origin.z - 1.5, _Origin.z + 1.5, dist);
    vec4 c = _Color * vColor * texture(uTexture, vUv);
    fragColor = vec4(c.rgb, c.a * outside);
}
)";

}  // namespace shader_source
}  // namespace tumbla
