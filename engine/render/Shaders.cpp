#include "engine/render/Shaders.h"

namespace engine {
namespace {

// Coloured meshes under one directional light with a hemispheric ambient. Vertices come placed in
// the world already (a frame's meshes are merged into one vertex stream), each with its normal
// and its mesh's colour.
constexpr const char* LitVertexSource = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec4 vColor;
void main() {
    vNormal = aNormal;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";
constexpr const char* LitFragmentSource = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, uToLight), 0.0);
    float sky = 0.85 + 0.15 * n.y;
    fragColor = vec4(vColor.rgb * (uAmbient * sky + uLightColor * diffuse), vColor.a);
}
)";

// Lines, particles and blob shadows: unlit, vertex coloured; particles and shadows are masked
// to a soft-rimmed disc by their uv.
constexpr const char* UnlitVertexSource = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProjection;
out vec4 vColor;
out vec2 vUv;
void main() {
    vColor = aColor;
    vUv = aUv;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";
constexpr const char* UnlitFragmentSource = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
out vec4 fragColor;
void main() {
    vec2 d = vUv - vec2(0.5);
    float r2 = dot(d, d);
    if (r2 > 0.25) discard;
    // A soft rim: the outer fifth of the radius fades out.
    fragColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(0.16, 0.25, r2)));
}
)";

// UI in canvas units; untextured quads sample the atlas's white block.
constexpr const char* UiVertexSource = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";
constexpr const char* UiFragmentSource = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
uniform int uPicture;  // 1: an RGBA picture tinted by the colour; 0: the atlas's coverage
out vec4 fragColor;
void main() {
    if (uPicture == 1)
        fragColor = vColor * texture(uAtlas, vUv);
    else
        fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
}
)";

GLuint Compile(GLenum type, const char* source, GlTarget target, std::string* error) {
    const std::string text = ShaderForTarget(source, target);
    const char* code = text.c_str();
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &code, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = std::string("shader compile failed: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint Link(const char* vertex, const char* fragment, GlTarget target, std::string* error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, target, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, target, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        if (error) *error = std::string("shader link failed: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace

Shaders::~Shaders() {
    glDeleteProgram(lit);
    glDeleteProgram(unlit);
    glDeleteProgram(ui);
}

bool Shaders::Build(GlTarget target, std::string* error) {
    lit = Link(LitVertexSource, LitFragmentSource, target, error);
    unlit = Link(UnlitVertexSource, UnlitFragmentSource, target, error);
    ui = Link(UiVertexSource, UiFragmentSource, target, error);
    if (!lit || !unlit || !ui) return false;
    litViewProjection = glGetUniformLocation(lit, "uViewProjection");
    litToLight = glGetUniformLocation(lit, "uToLight");
    litLightColor = glGetUniformLocation(lit, "uLightColor");
    litAmbient = glGetUniformLocation(lit, "uAmbient");
    unlitViewProjection = glGetUniformLocation(unlit, "uViewProjection");
    uiProjection = glGetUniformLocation(ui, "uProjection");
    uiAtlasUnit = glGetUniformLocation(ui, "uAtlas");
    uiPicture = glGetUniformLocation(ui, "uPicture");
    return true;
}

}  // namespace engine
