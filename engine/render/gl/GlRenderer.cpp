#include "engine/render/gl/GlRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraSystem.h"
#include "engine/core/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/gl/Window.h"
#include "engine/text/ScreenText.h"
#include "engine/text/Text3D.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"

namespace engine::gl {
namespace {

constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in mat3 iNormal;
layout(location = 9) in vec4 iColor;
layout(location = 10) in vec3 iEmission;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec4 vColor;
out vec3 vEmission;
void main() {
    vNormal = iNormal * aNormal;
    vColor = iColor;
    vEmission = iEmission;
    gl_Position = uViewProj * (iModel * vec4(aPosition, 1.0));
})";

constexpr const char* kMeshFragment = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
in vec3 vEmission;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform int uTransparent;
out vec4 outColor;
void main() {
    vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);
    float diffuse = max(dot(n, -uLightDir), 0.0);
    vec3 lit = vColor.rgb * (uAmbient + uLightColor * diffuse) + vEmission;
    outColor = vec4(lit, uTransparent != 0 ? vColor.a : 1.0);
})";

constexpr const char* kSpriteVertex = R"(#version 330 core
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
})";

constexpr const char* kSpriteFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 outColor;
void main() {
    outColor = vec4(vColor.rgb, vColor.a * texture(uTex, vUv).r);
})";

constexpr int kPrimitiveCount = static_cast<int>(PrimitiveType::GlassCylinder) + 1;
// The mesh slot after the primitives: the disc of the blob shadows.
constexpr int kShadowDisc = kPrimitiveCount;

// A flat disc of radius 1 in the xz plane, drawn from both sides.
const Mesh& ShadowDisc() {
    static const Mesh disc = [] {
        constexpr int kSides = 20;
        Mesh m;
        m.positions.emplace_back(0.0f);
        m.normals.emplace_back(0, 1, 0);
        for (int i = 0; i < kSides; ++i) {
            const float a = 2 * math::kPi * static_cast<float>(i) / kSides;
            m.positions.emplace_back(std::cos(a), 0, std::sin(a));
            m.normals.emplace_back(0, 1, 0);
            m.indices.insert(m.indices.end(), {0u, 1u + static_cast<uint32_t>(i),
                                               1u + static_cast<uint32_t>((i + 1) % kSides)});
        }
        m.boundsMin = {-1, 0, -1};
        m.boundsMax = {1, 0, 1};
        m.doubleSided = true;
        return m;
    }();
    return disc;
}

const Mesh& MeshOf(int slot) {
    return slot == kShadowDisc ? ShadowDisc() : Mesh::Primitive(static_cast<PrimitiveType>(slot));
}

// The atlas texel that is always solid.
constexpr float kSolidUv = 0.5f / Font::kAtlasSize;

GLuint Compile(const Functions& gl, GLenum type, const char* src, std::string* error) {
    GLuint s = gl.CreateShader(type);
    gl.ShaderSource(s, 1, &src, nullptr);
    gl.CompileShader(s);
    GLint ok = 0;
    gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[1024] = {};
        gl.GetShaderInfoLog(s, sizeof buf, nullptr, buf);
        if (error) *error = std::string("shader compile failed: ") + buf;
        gl.DeleteShader(s);
        return 0;
    }
    return s;
}

GLuint Link(const Functions& gl, const char* vs, const char* fs, std::string* error) {
    GLuint v = Compile(gl, GL_VERTEX_SHADER, vs, error);
    if (v == 0) return 0;
    GLuint f = Compile(gl, GL_FRAGMENT_SHADER, fs, error);
    if (f == 0) {
        gl.DeleteShader(v);
        return 0;
    }
    GLuint p = gl.CreateProgram();
    gl.AttachShader(p, v);
    gl.AttachShader(p, f);
    gl.LinkProgram(p);
    gl.DeleteShader(v);
    gl.DeleteShader(f);
    GLint ok = 0;
    gl.GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[1024] = {};
        gl.GetProgramInfoLog(p, sizeof buf, nullptr, buf);
        if (error) *error = std::string("shader link failed: ") + buf;
        gl.DeleteProgram(p);
        return 0;
    }
    return p;
}

Vec4 ToVec4(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

Color Tint(const Color& c, float k, float alpha = 1.0f) {
    return {c.r * k, c.g * k, c.b * k, c.a * alpha};
}

}  // namespace

GlRenderer::GlRenderer(Engine& e) : Service(e) {}

GlRenderer::~GlRenderer() {
    Detach();
}

bool GlRenderer::Attach(Window& window, std::string* error, const std::string& fontPath) {
    Detach();
    window.MakeCurrent();
    gl_ = &window.gl();
    const Functions& gl = *gl_;
    meshProgram_ = Link(gl, kMeshVertex, kMeshFragment, error);
    spriteProgram_ = meshProgram_ ? Link(gl, kSpriteVertex, kSpriteFragment, error) : 0;
    if (meshProgram_ == 0 || spriteProgram_ == 0) {
        Detach();
        return false;
    }
    uViewProj_ = gl.GetUniformLocation(meshProgram_, "uViewProj");
    uLightDir_ = gl.GetUniformLocation(meshProgram_, "uLightDir");
    uLightColor_ = gl.GetUniformLocation(meshProgram_, "uLightColor");
    uAmbient_ = gl.GetUniformLocation(meshProgram_, "uAmbient");
    uTransparent_ = gl.GetUniformLocation(meshProgram_, "uTransparent");
    uSpriteMvp_ = gl.GetUniformLocation(spriteProgram_, "uMvp");
    uSpriteTex_ = gl.GetUniformLocation(spriteProgram_, "uTex");

    gl.GenVertexArrays(1, &spriteVao_);
    gl.GenBuffers(1, &spriteVbo_);
    gl.BindVertexArray(spriteVao_);
    gl.BindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    const auto stride = static_cast<GLsizei>(sizeof(SpriteVertex));
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<void*>(offsetof(SpriteVertex, position)));
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<void*>(offsetof(SpriteVertex, uv)));
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<void*>(offsetof(SpriteVertex, color)));
    gl.BindVertexArray(0);

    std::string fontError;
    font_ = Font::Load(fontPath, &fontError);
    if (!font_) Log::Warning("renderer: {}; text is not drawn", fontError);
    gl.GenTextures(1, &atlasTexture_);
    gl.BindTexture(GL_TEXTURE_2D, atlasTexture_);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (font_) {
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED,
                      GL_UNSIGNED_BYTE, font_->atlas().data());
        font_->MarkUploaded();
    } else {
        const uint8_t solid = 255;
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &solid);
    }

    meshes_.assign(kPrimitiveCount + 1, MeshBuffers{});
    opaque_.assign(kPrimitiveCount, {});
    gl.GenBuffers(1, &instanceVbo_);
    window_ = &window;
    engine().GetService<RenderWorld>().SetFrameSource(this);
    engine().application.screenWidth = window.width();
    engine().application.screenHeight = window.height();
    return true;
}

void GlRenderer::Detach() {
    if (gl_ != nullptr) {
        const Functions& gl = *gl_;
        if (window_) window_->MakeCurrent();
        for (auto& m : meshes_) {
            if (m.vao) gl.DeleteVertexArrays(1, &m.vao);
            if (m.vbo) gl.DeleteBuffers(1, &m.vbo);
            if (m.ebo) gl.DeleteBuffers(1, &m.ebo);
        }
        if (instanceVbo_) gl.DeleteBuffers(1, &instanceVbo_);
        if (spriteVao_) gl.DeleteVertexArrays(1, &spriteVao_);
        if (spriteVbo_) gl.DeleteBuffers(1, &spriteVbo_);
        if (atlasTexture_) gl.DeleteTextures(1, &atlasTexture_);
        if (meshProgram_) gl.DeleteProgram(meshProgram_);
        if (spriteProgram_) gl.DeleteProgram(spriteProgram_);
    }
    meshes_.clear();
    spriteVao_ = spriteVbo_ = atlasTexture_ = meshProgram_ = spriteProgram_ = instanceVbo_ = 0;
    spriteCapacity_ = instanceCapacity_ = 0;
    layouts_.Clear();  // its glyphs are the font's
    font_.reset();
    gl_ = nullptr;
    window_ = nullptr;
    drawn_ = false;
    if (auto* w = engine().FindService<RenderWorld>(); w != nullptr && w->frameSource() == this) {
        w->SetFrameSource(nullptr);
    }
}

const GlRenderer::MeshBuffers& GlRenderer::Buffers(int primitive) {
    MeshBuffers& b = meshes_[static_cast<size_t>(primitive)];
    if (b.vao != 0) return b;
    const Functions& gl = *gl_;
    const Mesh& m = MeshOf(primitive);
    std::vector<float> interleaved;
    interleaved.reserve(m.positions.size() * 6);
    for (size_t i = 0; i < m.positions.size(); ++i) {
        interleaved.insert(interleaved.end(), {m.positions[i].x, m.positions[i].y, m.positions[i].z,
                                               m.normals[i].x, m.normals[i].y, m.normals[i].z});
    }
    gl.GenVertexArrays(1, &b.vao);
    gl.GenBuffers(1, &b.vbo);
    gl.GenBuffers(1, &b.ebo);
    gl.BindVertexArray(b.vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, b.vbo);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                  interleaved.data(), GL_STATIC_DRAW);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ebo);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                  static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
                  GL_STATIC_DRAW);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                           reinterpret_cast<void*>(3 * sizeof(float)));
    // Every batch is uploaded to the start of the one instance buffer, so the pointers hold.
    gl.BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const auto stride = static_cast<GLsizei>(sizeof(MeshInstance));
    auto perInstance = [&](GLuint location, GLint size, size_t offset) {
        gl.EnableVertexAttribArray(location);
        gl.VertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                               reinterpret_cast<void*>(offset));
        gl.VertexAttribDivisor(location, 1);
    };
    for (GLuint c = 0; c < 4; ++c) {
        perInstance(2 + c, 4, offsetof(MeshInstance, model) + c * sizeof(Vec4));
    }
    for (GLuint c = 0; c < 3; ++c) {
        perInstance(6 + c, 3, offsetof(MeshInstance, normal) + c * sizeof(Vec3));
    }
    perInstance(9, 4, offsetof(MeshInstance, color));
    perInstance(10, 3, offsetof(MeshInstance, emission));
    gl.BindVertexArray(0);
    b.count = static_cast<GLsizei>(m.indices.size());
    return b;
}

GlRenderer::MeshInstance GlRenderer::Instance(MeshRenderer& r) {
    MeshInstance m;
    m.model = r.DrawMatrix();
    m.normal = glm::transpose(glm::inverse(glm::mat3(m.model)));
    m.color = ToVec4(r.material.color);
    m.emission = {r.material.emission.r, r.material.emission.g, r.material.emission.b};
    return m;
}

void GlRenderer::DrawMeshes(int primitive, const MeshInstance* instances, size_t n,
                            bool transparent) {
    if (n == 0) return;
    const Functions& gl = *gl_;
    const MeshBuffers& b = Buffers(primitive);
    gl.Uniform1i(uTransparent_, transparent ? 1 : 0);
    if (MeshOf(primitive).doubleSided) {
        gl.Disable(GL_CULL_FACE);
    } else {
        gl.Enable(GL_CULL_FACE);
    }
    gl.BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const size_t bytes = n * sizeof(MeshInstance);
    if (bytes > instanceCapacity_) instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
    // A fresh store for every batch, so the driver need not wait for the previous draw.
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr,
                  GL_STREAM_DRAW);
    gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances);
    gl.BindVertexArray(b.vao);
    gl.DrawElementsInstanced(GL_TRIANGLES, b.count, GL_UNSIGNED_INT, nullptr,
                             static_cast<GLsizei>(n));
    gl.BindVertexArray(0);
    ++stats_.drawCalls;
    if (primitive != kShadowDisc) stats_.meshes += static_cast<int>(n);
}

void GlRenderer::OnRender() {
    if (window_ != nullptr) Draw();
}

void GlRenderer::Draw() {
    const Functions& gl = *gl_;
    window_->MakeCurrent();
    stats_ = {};
    const uint64_t layoutsBefore = layouts_.layoutCount();
    width_ = window_->width();
    height_ = window_->height();
    // A minimised window has no pixels: nothing to draw, and the screen keeps its last size so
    // the cameras' aspect and the UI layout stay sound.
    if (width_ <= 0 || height_ <= 0) {
        drawn_ = false;
        return;
    }
    engine().application.screenWidth = width_;
    engine().application.screenHeight = height_;
    gl.Viewport(0, 0, width_, height_);
    gl.DepthMask(GL_TRUE);

    cameras_.clear();
    if (auto* system = engine().FindService<CameraSystem>()) {
        cameras_.assign(system->cameras().begin(), system->cameras().end());
    }
    // By depth, keeping the order of equal depths; insertion, as the few cameras need no buffer.
    for (size_t i = 1; i < cameras_.size(); ++i) {
        for (size_t j = i; j > 0 && cameras_[j]->depth < cameras_[j - 1]->depth; --j)
            std::swap(cameras_[j], cameras_[j - 1]);
    }
    if (cameras_.empty()) {
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (size_t i = 0; i < cameras_.size(); ++i) DrawCamera(*cameras_[i], i == 0);
    DrawUi();
    stats_.textLayouts = static_cast<int>(layouts_.layoutCount() - layoutsBefore);
    layouts_.EndFrame();
    drawn_ = true;
}

void GlRenderer::DrawCamera(Camera& cam, bool clearColour) {
    const Functions& gl = *gl_;
    const Color bg = cam.backgroundColor;
    gl.ClearColor(bg.r, bg.g, bg.b, 1);
    gl.Clear(clearColour ? (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT) : GL_DEPTH_BUFFER_BIT);
    const Mat4 view = cam.worldToCameraMatrix();
    const Mat4 viewProj = cam.projectionMatrix() * view;
    RenderWorld& world = engine().GetService<RenderWorld>();
    const DirectionalLight& light = world.light;

    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.FrontFace(GL_CCW);
    gl.CullFace(GL_BACK);
    gl.UseProgram(meshProgram_);
    const Vec3 lightDir = math::Normalize(light.direction);
    const Vec3 lightColor = Vec3(light.color.r, light.color.g, light.color.b) * light.intensity;
    gl.Uniform3fv(uLightDir_, 1, &lightDir.x);
    gl.Uniform3fv(uLightColor_, 1, &lightColor.x);
    const Vec3 ambient{light.ambient.r, light.ambient.g, light.ambient.b};
    gl.Uniform3fv(uAmbient_, 1, &ambient.x);

    gl.UniformMatrix4fv(uViewProj_, 1, GL_FALSE, &viewProj[0][0]);

    // Opaque meshes in one batch per primitive; transparent ones wait to be sorted.
    std::vector<Blended>& blended = blended_;
    blended.clear();
    gl.Disable(GL_BLEND);
    for (auto& batch : opaque_) batch.clear();
    for (MeshRenderer* r : world.meshRenderers()) {
        if (r->material.IsTransparent()) {
            const Vec3 p = r->transform().position();
            blended.push_back({r, (view * Vec4(p, 1.0f)).z, blended.size()});
            continue;
        }
        opaque_[static_cast<size_t>(r->mesh)].push_back(Instance(*r));
    }
    for (size_t p = 0; p < opaque_.size(); ++p) {
        DrawMeshes(static_cast<int>(p), opaque_[p].data(), opaque_[p].size(), false);
    }

    // Blob shadows and everything after them blend over the opaque scene without writing depth.
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.DepthMask(GL_FALSE);
    gl.Disable(GL_CULL_FACE);
    if (light.blobShadows) {
        run_.clear();
        for (MeshRenderer* r : world.meshRenderers()) {
            if (!r->castShadows || r->mesh == PrimitiveType::Plane ||
                r->mesh == PrimitiveType::Quad)
                continue;
            const Vec3 p = r->transform().position();
            if (p.y < light.shadowPlaneY) continue;
            const Mesh& m = r->GetMesh();
            const Vec3 s = r->transform().lossyScale();
            const float radius = 0.5f * std::max(std::fabs(s.x) * (m.boundsMax.x - m.boundsMin.x),
                                                 std::fabs(s.z) * (m.boundsMax.z - m.boundsMin.z));
            MeshInstance shadow;
            shadow.model = math::TRS({p.x, light.shadowPlaneY + 0.01f, p.z}, Quat(1, 0, 0, 0),
                                     {radius, 1.0f, radius});
            shadow.normal = glm::mat3(1.0f);
            shadow.color = {0, 0, 0, 0.3f};
            shadow.emission = Vec3(0.0f);
            run_.push_back(shadow);
        }
        gl.UseProgram(meshProgram_);
        DrawMeshes(kShadowDisc, run_.data(), run_.size(), true);
    }

    // Far to near, equal depths in the order met: stable without the buffer stable_sort takes.
    std::sort(blended.begin(), blended.end(), [](const Blended& a, const Blended& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
    });
    gl.UseProgram(meshProgram_);
    // Far to near; neighbours of one primitive share a call, which keeps their order.
    for (size_t i = 0; i < blended.size();) {
        const PrimitiveType mesh = blended[i].renderer->mesh;
        run_.clear();
        for (; i < blended.size() && blended[i].renderer->mesh == mesh; ++i) {
            run_.push_back(Instance(*blended[i].renderer));
        }
        DrawMeshes(static_cast<int>(mesh), run_.data(), run_.size(), true);
    }
    gl.Disable(GL_CULL_FACE);

    // Particles face the camera.
    const Vec3 right = cam.transform().right();
    const Vec3 up = cam.transform().up();
    for (ParticleEffect* fx : world.particleEffects()) {
        for (const Particle& p : fx->particles()) {
            const Vec3 r = right * (p.size * 0.5f);
            const Vec3 u = up * (p.size * 0.5f);
            Quad(p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u,
                 p.color);
        }
    }
    FlushSprites(viewProj);

    // 3D text, readable from a camera looking along the object's forward.
    for (Text3D* t : engine().FindObjectsOfType<Text3D>()) {
        if (!t->enabled() || t->text.empty()) continue;
        const Mat4 toWorld = t->transform().localToWorldMatrix();
        Text(t, t->text, Rect{0, 0, 0, 0}, t->fontSize, t->alignment, t->color, &toWorld);
    }
    FlushSprites(viewProj);
    gl.DepthMask(GL_TRUE);
}

void GlRenderer::DrawUi() {
    const Functions& gl = *gl_;
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    Mat4 ortho(1.0f);
    ortho[0][0] = 2.0f / w;
    ortho[1][1] = 2.0f / h;
    ortho[3][0] = -1.0f;
    ortho[3][1] = -1.0f;

    if (auto* ui = engine().FindService<UISystem>()) {
        for (const PlacedGraphic& el : ui->Elements()) {
            Graphic* g = el.graphic;
            Color color = g->color;
            if (auto* sel = g->GetComponent<Selectable>();
                sel != nullptr && sel->targetGraphic.Get() == g) {
                if (!sel->IsInteractable()) {
                    color = Tint(color, 0.78f, 0.5f);
                } else if (sel->pressed()) {
                    color = Tint(color, 0.78f);
                }
            }
            // Drawn in the element's own units and carried to the screen by its transform, so a
            // scaled or turned rectangle (a punched label, a spinning icon) draws as it is.
            const float det = el.invX.x * el.invY.y - el.invX.y * el.invY.x;
            if (std::fabs(det) < 1e-8f) continue;
            Mat4 toScreen(1.0f);
            toScreen[0] = Vec4(el.invY.y / det, -el.invY.x / det, 0, 0);
            toScreen[1] = Vec4(-el.invX.y / det, el.invX.x / det, 0, 0);
            toScreen[3] = Vec4(el.origin.x, el.origin.y, 0, 1);
            const Rect& r = el.local;
            if (auto* image = dynamic_cast<Image*>(g)) {
                Rect fill = r;
                if (image->type == ImageType::Filled) {
                    const float f = image->FillFraction();
                    if (image->fillMethod == FillMethod::Horizontal) {
                        fill.width = r.width * f;
                        if (image->fillOrigin == 1) fill.x = r.xMax() - fill.width;
                    } else if (image->fillMethod == FillMethod::Vertical) {
                        fill.height = r.height * f;
                        if (image->fillOrigin == 1) fill.y = r.yMax() - fill.height;
                    }
                }
                if (fill.width > 0 && fill.height > 0) {
                    auto at = [&](float x, float y) { return Vec3(toScreen * Vec4(x, y, 0, 1)); };
                    Quad(at(fill.x, fill.y), at(fill.xMax(), fill.y), at(fill.xMax(), fill.yMax()),
                         at(fill.x, fill.yMax()), color);
                }
            } else if (auto* label = dynamic_cast<Label*>(g)) {
                Text(g, label->text, r, static_cast<float>(label->fontSize), label->alignment,
                     color, &toScreen);
            } else if (auto* st = dynamic_cast<ScreenText*>(g)) {
                Text(g, st->text, r, st->fontSize, st->alignment, color, &toScreen);
            }
        }
    }
    if (auto* overlay = engine().FindService<Overlay>()) {
        for (const OverlayLabel& l : overlay->labels()) {
            // Overlay rectangles run from the top down.
            const Rect r{l.rect.x, h - l.rect.y - l.rect.height, l.rect.width, l.rect.height};
            Text(&l, l.text, r, l.fontSize > 0 ? static_cast<float>(l.fontSize) : kOverlayFontSize,
                 l.alignment, l.color);
        }
    }
    if (!statusText.empty()) {
        const Rect band{0, h * 0.5f - 50, w, 100};
        Quad({band.x, band.y, 0}, {band.xMax(), band.y, 0}, {band.xMax(), band.yMax(), 0},
             {band.x, band.yMax(), 0}, Color(0, 0, 0, 0.55f));
        Text(&statusText, statusText, band, 56, TextAnchor::MiddleCenter, Color::White());
    }
    FlushSprites(ortho);
}

void GlRenderer::Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
                      const Color& color, Vec2 uvMin, Vec2 uvMax) {
    const Vec4 col = ToVec4(color);
    if (uvMin.x < 0) {
        const Vec2 solid{kSolidUv, kSolidUv};
        sprites_.insert(sprites_.end(), {{a, solid, col},
                                         {b, solid, col},
                                         {c, solid, col},
                                         {a, solid, col},
                                         {c, solid, col},
                                         {d, solid, col}});
        return;
    }
    const Vec2 uvA{uvMin.x, uvMin.y}, uvB{uvMax.x, uvMin.y}, uvC{uvMax.x, uvMax.y},
        uvD{uvMin.x, uvMax.y};
    sprites_.insert(
        sprites_.end(),
        {{a, uvA, col}, {b, uvB, col}, {c, uvC, col}, {a, uvA, col}, {c, uvC, col}, {d, uvD, col}});
}

void GlRenderer::Text(const void* key, std::string_view text, const Rect& rect, float size,
                      TextAnchor anchor, const Color& color, const Mat4* toWorld) {
    if (!font_ || text.empty() || color.a <= 0) return;
    for (const GlyphQuad& q : layouts_.Get(key, *font_, text, rect, size, anchor)) {
        Vec3 a{q.min.x, q.min.y, 0}, b{q.max.x, q.min.y, 0}, c{q.max.x, q.max.y, 0},
            d{q.min.x, q.max.y, 0};
        if (toWorld != nullptr) {
            a = Vec3(*toWorld * Vec4(a, 1));
            b = Vec3(*toWorld * Vec4(b, 1));
            c = Vec3(*toWorld * Vec4(c, 1));
            d = Vec3(*toWorld * Vec4(d, 1));
        }
        Quad(a, b, c, d, color, q.uvMin, q.uvMax);
        ++stats_.glyphs;
    }
}

void GlRenderer::UploadAtlas() {
    if (!font_ || !font_->atlasDirty()) return;
    gl_->BindTexture(GL_TEXTURE_2D, atlasTexture_);
    gl_->TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Font::kAtlasSize, Font::kAtlasSize, GL_RED,
                       GL_UNSIGNED_BYTE, font_->atlas().data());
    font_->MarkUploaded();
}

void GlRenderer::FlushSprites(const Mat4& mvp) {
    if (sprites_.empty()) return;
    const Functions& gl = *gl_;
    UploadAtlas();
    gl.UseProgram(spriteProgram_);
    gl.UniformMatrix4fv(uSpriteMvp_, 1, GL_FALSE, &mvp[0][0]);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, atlasTexture_);
    gl.Uniform1i(uSpriteTex_, 0);
    gl.BindVertexArray(spriteVao_);
    gl.BindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    const size_t bytes = sprites_.size() * sizeof(SpriteVertex);
    if (bytes > spriteCapacity_) {
        spriteCapacity_ = std::max(bytes, spriteCapacity_ * 2);
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(spriteCapacity_), nullptr,
                      GL_DYNAMIC_DRAW);
    }
    gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), sprites_.data());
    gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(sprites_.size()));
    ++stats_.drawCalls;
    gl.BindVertexArray(0);
    sprites_.clear();
}

bool GlRenderer::ReadFrame(RgbaImage& out) {
    if (window_ == nullptr || !drawn_) return false;
    const Functions& gl = *gl_;
    window_->MakeCurrent();
    RgbaImage img(width_, height_);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadBuffer(GL_BACK);
    std::vector<uint8_t> rows(img.pixels.size());
    gl.ReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    const size_t stride = static_cast<size_t>(width_) * 4;
    for (int y = 0; y < height_; ++y) {
        std::copy_n(&rows[static_cast<size_t>(height_ - 1 - y) * stride], stride,
                    &img.pixels[static_cast<size_t>(y) * stride]);
    }
    // The screen is opaque, whatever the drawable keeps in its alpha channel.
    for (size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
    out = std::move(img);
    return true;
}

}  // namespace engine::gl
