#pragma once
// The renderer's GLSL programs.

namespace engine::gl::shaders {

// Instanced meshes: the model matrix and the material come per instance. One directional
// light over an ambient that blends from the ground colour (facing down) to the sky colour
// (facing up), lit at the vertices: with no highlight and no near light the light changes
// smoothly over a surface, so the pixels need only the fog. Both sides are lit, for meshes
// seen from both.
inline constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec3 iEmission;
uniform mat4 uViewProj;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uGroundAmbient;
out vec3 vFront;
out vec3 vBack;
out vec3 vWorld;
flat out float vAlpha;
vec3 Lit(vec3 n) {
    float diffuse = max(dot(n, -uLightDir), 0.0);
    vec3 ambient = mix(uGroundAmbient, uAmbient, n.y * 0.5 + 0.5);
    return iColor.rgb * (ambient + uLightColor * diffuse) + iEmission;
}
void main() {
    // For M = R S the inverse transpose is R S^-1 = M S^-2, S^2 being the squared column lengths.
    mat3 m = mat3(iModel);
    vec3 scale2 = max(vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])), vec3(1e-12));
    vec3 n = normalize(m * (aNormal / scale2));
    vFront = Lit(n);
    vBack = Lit(-n);
    vAlpha = iColor.a;
    vec4 world = iModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    gl_Position = uViewProj * world;
})";

// The lit colour of the side seen, then a linear distance fog, per pixel as a large face spans
// much of it. uFog: start, 1 / (end - start), on.
inline constexpr const char* kMeshFragment = R"(#version 330 core
in vec3 vFront;
in vec3 vBack;
in vec3 vWorld;
flat in float vAlpha;
uniform vec3 uCameraPos;
uniform vec3 uFog;
uniform vec3 uFogColor;
uniform int uTransparent;
out vec4 outColor;
void main() {
    vec3 lit = gl_FrontFacing ? vFront : vBack;
    if (uFog.z > 0.0) {
        float f = clamp((length(vWorld - uCameraPos) - uFog.x) * uFog.y, 0.0, 1.0);
        lit = mix(lit, uFogColor, f);
    }
    outColor = vec4(lit, uTransparent != 0 ? vAlpha : 1.0);
})";

inline constexpr const char* kSpriteVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aShape;
uniform mat4 uMvp;
out vec2 vUv;
out vec4 vColor;
out vec2 vShape;
void main() {
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    gl_Position = uMvp * vec4(aPosition, 1.0);
})";

// The atlas holds distances (0.5 on an outline, more inside). A sprite covers what lies inside
// its outline moved outwards by vShape.x, with an edge a pixel wide, or vShape.y wide when set.
inline constexpr const char* kSpriteFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec2 vShape;
uniform sampler2D uTex;
out vec4 outColor;
void main() {
    float d = texture(uTex, vUv).r;
    float edge = 0.5 - vShape.x;
    float w = vShape.y > 0.0 ? vShape.y : max(fwidth(d) * 0.6, 0.004);
    outColor = vec4(vColor.rgb, vColor.a * smoothstep(edge - w, edge + w, d));
})";

// Flat vertex colours, for shapes that need no atlas (the sky): the cheapest pixels there are.
inline constexpr const char* kPlainFragment = R"(#version 330 core
in vec4 vColor;
out vec4 outColor;
void main() {
    outColor = vColor;
})";

}  // namespace engine::gl::shaders
