/*
 * Draws the world's cameras and the UI into a window with OpenGL. Attach builds the programs,
 * buffers and atlas texture, and Detach frees them; between the two, OnRender calls Draw, which
 * sends each camera in depth order through DrawCameraImage to DrawCamera. That lays down sky,
 * opaque meshes, blob shadows, transparent meshes, particles and 3D text, in this order.
 * DrawCamera first stores the camera's matrix, eye, fog and frustum in members, which the culling
 * helpers and DrawShadows read. RenderCamera draws one camera aside and ReadFrame copies the last
 * frame, both into images with the top row first.
 */
#include "engine/render/gl/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraSystem.h"
#include "engine/core/Engine.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/gl/GlBlur.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlShaders.h"
#include "engine/render/gl/Window.h"
#include "engine/text/Text3D.h"

namespace engine::gl {
namespace {

// A slot is one primitive at one level of detail. Buffers and DrawMeshes take it apart by division
// and remainder: with 4 levels, slot 9 would be primitive 2 at detail 1.
constexpr int kSlotCount = kPrimitiveCount * Mesh::kDetailLevels;
// A round mesh is drawn at the coarsest level of detail whose outline keeps within this many
// screen pixels of the finest one's: hundreds of far trees and tiny eyes cost a few triangles
// each instead of hundreds.
constexpr float kOutlineGapPixels = 0.75f;
// A mesh or a shadow under a pixel across is left out: it would draw a speck, or nothing.
constexpr float kSmallestPixelRadius = 0.5f;
// A shadow fainter than this would change no pixel of an 8-bit screen.
constexpr float kFaintestShadow = 0.5f / 255.0f;

Vec4 ToVec4(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

}  // namespace

GlRenderer::GlRenderer(Engine& e) : Service(e, ServiceOrder::Window) {}

// If still attached, the window must be alive here, as Detach makes its context current to free
// the GL objects.
GlRenderer::~GlRenderer() {
    Detach();
}

// Can be called again, since it detaches first. A shader failure undoes everything and returns
// false, while a missing font only costs the text. window_ is set near the end, and OnRender tests
// it, so a half-built renderer is never drawn with. The window must outlive the attachment because
// gl_ points into it.
bool GlRenderer::Attach(Window& window, std::string* error, const std::string& fontPath) {
    Detach();
    window.MakeCurrent();
    gl_ = &window.gl();
    const Functions& gl = *gl_;
    meshProgram_ = LinkProgram(gl, shaders::kMeshVertex, shaders::kMeshFragment, error);
    // Each link is tried only after the one before succeeded, so error keeps the message of the
    // first failure.
    spriteProgram_ =
        meshProgram_ ? LinkProgram(gl, shaders::kSpriteVertex, shaders::kSpriteFragment, error) : 0;
    plainProgram_ = spriteProgram_
                        ? LinkProgram(gl, shaders::kSpriteVertex, shaders::kPlainFragment, error)
                        : 0;
    if (meshProgram_ == 0 || spriteProgram_ == 0 || plainProgram_ == 0) {
        Detach();
        return false;
    }
    uViewProj_ = gl.GetUniformLocation(meshProgram_, "uViewProj");
    uLightDir_ = gl.GetUniformLocation(meshProgram_, "uLightDir");
    uLightColor_ = gl.GetUniformLocation(meshProgram_, "uLightColor");
    uAmbient_ = gl.GetUniformLocation(meshProgram_, "uAmbient");
    uGroundAmbient_ = gl.GetUniformLocation(meshProgram_, "uGroundAmbient");
    uCameraPos_ = gl.GetUniformLocation(meshProgram_, "uCameraPos");
    uFog_ = gl.GetUniformLocation(meshProgram_, "uFog");
    uFogColor_ = gl.GetUniformLocation(meshProgram_, "uFogColor");
    uTransparent_ = gl.GetUniformLocation(meshProgram_, "uTransparent");
    uSpriteMvp_ = gl.GetUniformLocation(spriteProgram_, "uMvp");
    uSpriteTex_ = gl.GetUniformLocation(spriteProgram_, "uTex");
    uPlainMvp_ = gl.GetUniformLocation(plainProgram_, "uMvp");

    gl.GenVertexArrays(1, &spriteVao_);
    gl.GenBuffers(1, &spriteVbo_);
    // The vertex array records the buffer bound at each VertexAttribPointer call, so the vertex
    // buffer has to be bound before them. Locations 0 to 3 are position, uv, colour and shape.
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
    // Four bytes, normalised: 255 reaches the shader as 1.0.
    gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                           reinterpret_cast<void*>(offsetof(SpriteVertex, color)));
    gl.EnableVertexAttribArray(3);
    gl.VertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<void*>(offsetof(SpriteVertex, shape)));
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
    // The atlas has one byte per texel and no padding. GL's default alignment of 4 would misread
    // rows whose width is not a multiple of 4; the full atlas fits either way, but the setting
    // stays for narrower uploads.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (font_) {
        discUv_ = font_->discUv();
    } else {
        shapesAtlas_ = Font::ShapesAtlas(&discUv_);
    }
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED,
                  GL_UNSIGNED_BYTE, Atlas().data());
    // The whole atlas has just gone up, so it need not be sent again until a new glyph changes it.
    if (font_) font_->MarkUploaded();

    // Empty entries: Buffers fills each one the first time its slot is drawn.
    meshes_.assign(kSlotCount, MeshBuffers{});
    opaque_.assign(kSlotCount, {});
    gl.GenBuffers(1, &instanceVbo_);
    window_ = &window;
    engine().GetService<RenderWorld>().SetFrameSource(this);
    engine().application.screenWidth = window.width();
    engine().application.screenHeight = window.height();
    return true;
}

// Safe to repeat and to call on a half-finished Attach: ids at zero are skipped, and everything is
// reset to its unattached state afterwards.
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
        // The capture target and the blur pass free their objects through gl_, so both must go
        // while it is still set and the context is current.
        DropCaptureTarget();
        blur_.reset();
        if (spriteProgram_) gl.DeleteProgram(spriteProgram_);
        if (plainProgram_) gl.DeleteProgram(plainProgram_);
    }
    meshes_.clear();
    spriteVao_ = spriteVbo_ = atlasTexture_ = meshProgram_ = spriteProgram_ = plainProgram_ = 0;
    instanceVbo_ = 0;
    // The next Attach makes new buffers without any storage; a capacity left over would let writes
    // go to a store that was never allocated.
    spriteCapacity_ = instanceCapacity_ = 0;
    layouts_.Clear();  // its glyphs are the font's
    font_.reset();
    shapesAtlas_.clear();
    gl_ = nullptr;
    window_ = nullptr;
    drawn_ = false;
    // The world may be gone already, or another frame source may have taken over, which must then
    // stay registered.
    if (auto* w = engine().FindService<RenderWorld>(); w != nullptr && w->frameSource() == this) {
        w->SetFrameSource(nullptr);
    }
}

// Uploads a slot's mesh on first use and hands back the stored buffers afterwards; a vertex array
// id other than zero marks a slot as built. The reference stays valid until Detach, as meshes_
// keeps its size in between. Position and normal are interleaved, six floats a vertex.
const GlRenderer::MeshBuffers& GlRenderer::Buffers(int slot) {
    MeshBuffers& b = meshes_[static_cast<size_t>(slot)];
    if (b.vao != 0) return b;
    const Functions& gl = *gl_;
    const Mesh& m = Mesh::Primitive(static_cast<PrimitiveType>(slot / Mesh::kDetailLevels),
                                    slot % Mesh::kDetailLevels);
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
    // The element buffer binding belongs to the vertex array, so it is made while b.vao is bound
    // and is not undone before that is unbound.
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ebo);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                  static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
                  GL_STATIC_DRAW);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    gl.EnableVertexAttribArray(1);
    // Normals start 12 bytes into each vertex of 24 bytes.
    gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                           reinterpret_cast<void*>(3 * sizeof(float)));
    // The per-instance attributes come from the instance buffer, pointed at each batch's part.
    gl.BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // Locations 2 to 5 take the four columns of the model matrix, 6 the colour and 7 the emission.
    // A divisor of 1 advances them once per instance instead of once per vertex.
    for (GLuint location = 2; location <= 7; ++location) {
        gl.EnableVertexAttribArray(location);
        gl.VertexAttribDivisor(location, 1);
    }
    PointInstances(0);
    gl.BindVertexArray(0);
    b.count = static_cast<GLsizei>(m.indices.size());
    return b;
}

// Takes the six clip planes straight from the matrix. A point is inside when -w <= x <= w, and
// likewise for y and z, so w + x >= 0 is the left plane, with x and w being rows of the matrix
// applied to the point. GLM stores columns, hence the gathering of element i from each.
GlRenderer::ViewVolume GlRenderer::ViewVolume::Of(const Mat4& viewProj) {
    ViewVolume v;
    auto row = [&](int i) {
        return Vec4(viewProj[0][i], viewProj[1][i], viewProj[2][i], viewProj[3][i]);
    };
    const Vec4 x = row(0), y = row(1), z = row(2), w = row(3);
    const Vec4 planes[6] = {w + x, w - x, w + y, w - y, w + z, w - z};
    for (int i = 0; i < 6; ++i) {
        // Dividing by the normal's length turns the plane's value into a distance in world units,
        // which Sees compares with a radius. A plane without a normal becomes one that rejects
        // nothing.
        const float n = glm::length(Vec3(planes[i]));
        v.planes[i] = n > 0.0f ? planes[i] / n : Vec4(0, 0, 0, 1);
    }
    return v;
}

// A sphere is out once it lies wholly behind one plane: at distance -3, radius 2 is rejected and
// radius 4 kept. Near a corner it may be kept though it is out of view, which costs a draw but
// loses nothing visible.
bool GlRenderer::ViewVolume::Sees(const Vec3& centre, float radius) const {
    for (const Vec4& p : planes)
        if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
    return true;
}

// A sphere around the mesh's box, scaled by the longest axis of the model matrix so that it still
// encloses the mesh under uneven scale. A box of side 1 scaled by (1, 3, 1) gets 0.5 * 1.732 * 3,
// about 2.6.
GlRenderer::Bounds GlRenderer::Bounds::Of(const Mesh& mesh, const Mat4& model) {
    const Vec3 centre = Vec3(model * Vec4((mesh.boundsMin + mesh.boundsMax) * 0.5f, 1.0f));
    const float stretch = std::max(
        {glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    return {centre, 0.5f * glm::length(mesh.boundsMax - mesh.boundsMin) * stretch};
}

// The whole sphere has to be past the fog's end: with fogEnd_ 50 and radius 2 the centre must be
// at least 52 from the eye. Without fog fogEnd_ is infinite, so nothing is lost.
bool GlRenderer::LostInFog(const Vec3& centre, float radius) const {
    // Every pixel of it then takes the fog colour whole, over a background of that colour.
    return centre.y + radius <= fogBelow_ && math::Distance(centre, eye_) - radius >= fogEnd_;
}

// The share of fog at a point: 0 up to fogStart_ and 1 from fogEnd_ on. With fog from 20 to 60, a
// point 30 away gets 0.25.
float GlRenderer::FogAt(const Vec3& p) const {
    if (!std::isfinite(fogEnd_)) return 0.0f;
    return math::Clamp01((math::Distance(p, eye_) - fogStart_) / (fogEnd_ - fogStart_));
}

float GlRenderer::PixelRadius(const Vec3& centre, float radius) const {
    // Clip w is the depth in front of a perspective eye and 1 for an orthographic one.
    const float w = (viewProj_ * Vec4(centre, 1.0f)).w;
    // The eye is inside the sphere or too near for the division to mean anything, or the centre is
    // behind it; the largest value keeps the object from being culled as too small.
    if (w <= radius) return std::numeric_limits<float>::max();
    return radius * pixelsPerUnit_ / w;
}

GlRenderer::MeshInstance GlRenderer::Instance(MeshRenderer& r) {
    MeshInstance m;
    m.model = r.DrawMatrix();
    m.color = ToVec4(r.material.color);
    m.emission = {r.material.emission.r, r.material.emission.g, r.material.emission.b};
    return m;
}

// Points the instance attributes base bytes into the instance buffer, which lets batches share one
// store without a base-instance draw call, something GL 3.3 lacks. The mesh's vertex array and
// instanceVbo_ must both be bound, as the call records into the one from the other.
void GlRenderer::PointInstances(size_t base) {
    const Functions& gl = *gl_;
    const auto stride = static_cast<GLsizei>(sizeof(MeshInstance));
    auto at = [&](GLuint location, GLint size, size_t offset) {
        gl.VertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                               reinterpret_cast<void*>(base + offset));
    };
    for (GLuint c = 0; c < 4; ++c) at(2 + c, 4, offsetof(MeshInstance, model) + c * sizeof(Vec4));
    at(6, 4, offsetof(MeshInstance, color));
    at(7, 3, offsetof(MeshInstance, emission));
}

// Draws n instances of one slot with a single call. The mesh program must be in use, because
// uTransparent_ is set on whichever program is current.
void GlRenderer::DrawMeshes(int slot, const MeshInstance* instances, size_t n, bool transparent) {
    if (n == 0) return;
    const Functions& gl = *gl_;
    const MeshBuffers& b = Buffers(slot);
    gl.Uniform1i(uTransparent_, transparent ? 1 : 0);
    if (Mesh::Primitive(static_cast<PrimitiveType>(slot / Mesh::kDetailLevels)).doubleSided) {
        gl.Disable(GL_CULL_FACE);
    } else {
        gl.Enable(GL_CULL_FACE);
    }
    gl.BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const size_t bytes = n * sizeof(MeshInstance);
    // The frame's batches follow one another in one store, taken fresh once a frame (or when
    // they outgrow it) so that the driver need not wait for the last frame's draws; it grows to
    // the busiest frame's needs.
    if (instanceUsed_ + bytes > instanceCapacity_ || !instanceFresh_) {
        // At least doubling keeps regrowth rare: with 1000 bytes of capacity, 900 used and a batch
        // of 300, the store becomes 2000, not 1200.
        if (instanceUsed_ + bytes > instanceCapacity_)
            instanceCapacity_ = std::max(instanceUsed_ + bytes, instanceCapacity_ * 2);
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr,
                      GL_STREAM_DRAW);
        // Writing can start at 0 again: draws already issued keep the old store until the driver
        // is done with them.
        instanceUsed_ = 0;
        instanceFresh_ = true;
    }
    gl.BufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(instanceUsed_),
                     static_cast<GLsizeiptr>(bytes), instances);
    gl.BindVertexArray(b.vao);
    PointInstances(instanceUsed_);
    instanceUsed_ += bytes;
    gl.DrawElementsInstanced(GL_TRIANGLES, b.count, GL_UNSIGNED_INT, nullptr,
                             static_cast<GLsizei>(n));
    gl.BindVertexArray(0);
    ++stats_.drawCalls;
    stats_.meshes += static_cast<int>(n);
}

void GlRenderer::OnRender() {
    if (window_ != nullptr) Draw();
}

void GlRenderer::Draw() {
    const Functions& gl = *gl_;
    window_->MakeCurrent();
    stats_ = {};
    // Makes the first batch of the frame take a new store.
    instanceFresh_ = false;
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
    // Clearing depth obeys the depth mask, so it must be on before the first camera clears.
    gl.DepthMask(GL_TRUE);

    cameras_.clear();
    if (auto* system = engine().FindService<CameraSystem>()) {
        // A copy, so that sorting leaves the camera system's own list as it was.
        cameras_.assign(system->cameras().begin(), system->cameras().end());
    }
    // By depth, keeping the order of equal depths; insertion, as the few cameras need no buffer.
    for (size_t i = 1; i < cameras_.size(); ++i) {
        for (size_t j = i; j > 0 && cameras_[j]->depth < cameras_[j - 1]->depth; --j)
            std::swap(cameras_[j], cameras_[j - 1]);
    }
    // With no camera nothing else clears the window, and the UI would be drawn over old contents.
    if (cameras_.empty()) {
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (size_t i = 0; i < cameras_.size(); ++i) {
        // Only the first camera clears the colour; later ones clear depth alone and so draw over
        // the image beneath. Target 0 is the window's own framebuffer.
        DrawCameraImage(*cameras_[i], i == 0, 0, width_, height_);
    }
    DrawUi();
    // The cache's count runs on from frame to frame, so the frame's share is the difference.
    stats_.textLayouts = static_cast<int>(layouts_.layoutCount() - layoutsBefore);
    layouts_.EndFrame();
    drawn_ = true;
}

void GlRenderer::DrawCamera(Camera& cam, bool clearColour) {
    const Functions& gl = *gl_;
    const Color bg = cam.skyGradient ? cam.horizonColor : cam.backgroundColor;
    gl.ClearColor(bg.r, bg.g, bg.b, 1);
    gl.Clear(clearColour ? (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT) : GL_DEPTH_BUFFER_BIT);
    const Mat4 view = cam.worldToCameraMatrix();
    const Mat4 projection = cam.projectionMatrix();
    const Mat4 viewProj = projection * view;
    viewProj_ = viewProj;
    // Pixels covered by one unit at clip w 1. With projection[1][1] at 1.732 (a 60 degree view)
    // and 1080 rows this is about 935, so PixelRadius gives a sphere of radius 0.5 at depth 10
    // about 47 pixels.
    pixelsPerUnit_ = std::fabs(projection[1][1]) * 0.5f * static_cast<float>(height_);
    if (clearColour && cam.skyGradient) DrawSky(cam, viewProj);
    RenderWorld& world = engine().GetService<RenderWorld>();
    const DirectionalLight light = world.CurrentLight();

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
    // Without hemisphere ambient both uniforms carry the same colour.
    const Color groundColor = light.hemisphereAmbient ? light.groundAmbient : light.ambient;
    const Vec3 ground{groundColor.r, groundColor.g, groundColor.b};
    gl.Uniform3fv(uAmbient_, 1, &ambient.x);
    gl.Uniform3fv(uGroundAmbient_, 1, &ground.x);
    const Vec3 eye = cam.transform().position();
    gl.Uniform3fv(uCameraPos_, 1, &eye.x);
    // Fog whose end is not beyond its start counts as off, which also keeps the division below
    // from meeting zero.
    const bool fog = cam.fogEnd > cam.fogStart;
    eye_ = eye;
    fogStart_ = cam.fogStart;
    // Infinity switches fog off in LostInFog and FogAt without a flag of its own.
    fogEnd_ = fog ? cam.fogEnd : std::numeric_limits<float>::infinity();
    // The background is the fog colour under the horizon, which points below the eye lie under
    // (the camera does not roll); without the sky, everywhere.
    fogBelow_ = !clearColour      ? -std::numeric_limits<float>::infinity()
                : cam.skyGradient ? eye.y
                                  : std::numeric_limits<float>::infinity();
    // Start, inverse length and on/off: fog from 20 to 60 is sent as {20, 0.025, 1}.
    const Vec3 fogParams{cam.fogStart, fog ? 1.0f / (cam.fogEnd - cam.fogStart) : 0.0f,
                         fog ? 1.0f : 0.0f};
    gl.Uniform3fv(uFog_, 1, &fogParams.x);
    const Vec3 fogColor{bg.r, bg.g, bg.b};
    gl.Uniform3fv(uFogColor_, 1, &fogColor.x);

    gl.UniformMatrix4fv(uViewProj_, 1, GL_FALSE, &viewProj[0][0]);

    // Opaque meshes in one batch per primitive and level of detail; transparent ones wait to be
    // sorted. What lies wholly outside the view, spans under a pixel or is lost in the fog is
    // left out.
    frustum_ = ViewVolume::Of(viewProj);
    blended_.clear();
    gl.Disable(GL_BLEND);
    // Clearing keeps each batch's memory, so steady frames allocate little.
    for (auto& batch : opaque_) batch.clear();
    for (MeshRenderer* r : world.meshRenderers()) {
        MeshInstance m = Instance(*r);
        const Bounds bounds = Bounds::Of(r->GetMesh(), m.model);
        // Zero stands for out of view or lost in fog, so the one test below handles those together
        // with objects too small to see.
        const float pixels =
            frustum_.Sees(bounds.centre, bounds.radius) && !LostInFog(bounds.centre, bounds.radius)
                ? PixelRadius(bounds.centre, bounds.radius)
                : 0.0f;
        if (pixels < kSmallestPixelRadius) {
            ++stats_.culled;
            continue;
        }
        const int detail = Mesh::DetailFor(r->mesh, pixels, kOutlineGapPixels);
        if (detail > 0) ++stats_.coarse;
        const int slot = Slot(r->mesh, detail);
        if (r->material.IsTransparent()) {
            const Vec3 p = r->transform().position();
            // The list's size before the push serves as the entry's order number, which settles
            // equal depths in the sort below.
            blended_.push_back({r, (view * Vec4(p, 1.0f)).z, blended_.size(), slot});
            continue;
        }
        opaque_[static_cast<size_t>(slot)].push_back(m);
    }
    for (size_t slot = 0; slot < opaque_.size(); ++slot) {
        DrawMeshes(static_cast<int>(slot), opaque_[slot].data(), opaque_[slot].size(), false);
    }

    // Blob shadows and everything after them blend over the opaque scene without writing depth.
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.DepthMask(GL_FALSE);
    gl.Disable(GL_CULL_FACE);
    if (light.blobShadows) {
        DrawShadows(light);
        // Flushed before the transparent meshes, so that these blend over the shadows and not the
        // other way round.
        FlushSprites(viewProj);
    }

    // Far to near, equal depths in the order met: stable without the buffer stable_sort takes.
    std::sort(blended_.begin(), blended_.end(), [](const Blended& a, const Blended& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
    });
    // Drawing sprites may have changed the program, and DrawMeshes needs this one.
    gl.UseProgram(meshProgram_);
    // Far to near; neighbours of one slot share a call, which keeps their order.
    for (size_t i = 0; i < blended_.size();) {
        // Slots 3, 3, 5, 3 give three calls: joining the last to the first two would break the
        // depth order.
        const int slot = blended_[i].slot;
        run_.clear();
        for (; i < blended_.size() && blended_[i].slot == slot; ++i) {
            run_.push_back(Instance(*blended_[i].renderer));
        }
        DrawMeshes(slot, run_.data(), run_.size(), true);
    }
    gl.Disable(GL_CULL_FACE);

    // Particles are round and face the camera.
    const Vec3 right = cam.transform().right();
    const Vec3 up = cam.transform().up();
    for (ParticleEffect* fx : world.particleEffects()) {
        for (const Particle& p : fx->particles()) {
            // size is the diameter, so the disc's half axes are half of it.
            Disc(p.position, right * (p.size * 0.5f), up * (p.size * 0.5f), p.color, 0.0f);
        }
    }
    FlushSprites(viewProj);

    // 3D text, readable from a camera looking along the object's forward.
    engine().FindObjectsOfType(texts_);
    for (Text3D* t : texts_) {
        if (!t->enabled() || t->text.empty()) continue;
        Mat4 toWorld = t->transform().localToWorldMatrix();
        if (t->maxWidth > 0.0f && font_) {
            // Both start at 0, the anchor, so the measured span includes it. A span of 3 with
            // maxWidth 2 scales by 0.67; a text without quads has span 0, and the infinite
            // quotient leaves it unscaled.
            float lo = 0.0f, hi = 0.0f;
            for (const GlyphQuad& q :
                 layouts_.Get(t, *font_, t->text, Rect{0, 0, 0, 0}, t->fontSize, t->alignment)) {
                lo = std::min(lo, q.min.x);
                hi = std::max(hi, q.max.x);
            }
            // A text wider than its room shrinks about its anchor point.
            if (const float s = t->maxWidth / (hi - lo); s < 1.0f)
                toWorld = toWorld * math::TRS({}, math::Identity(), {s, s, s});
        }
        Text(t, t->text, Rect{0, 0, 0, 0}, t->fontSize, t->alignment, t->color, &toWorld,
             t->outlineColor, t->outlineWidth);
    }
    FlushSprites(viewProj);
    // The next camera clears its depth without setting the mask, so it must be on again here.
    gl.DepthMask(GL_TRUE);
}

// Fills the screen from the horizon up with a vertical gradient, while the clear colour, already
// the horizon colour, shows below it. It must run after the clear and before the meshes.
void GlRenderer::DrawSky(const Camera& cam, const Mat4& viewProj) {
    // The horizon is where points at the camera's height project; the camera does not roll, so
    // it is a row of the screen. Looking straight down it lies above the screen.
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    const Vec3 eye = cam.transform().position();
    Vec3 flat = cam.transform().forward();
    flat.y = 0.0f;
    // A horizon at the top edge means no sky is in view; this stands when looking straight down.
    float horizon = h;
    if (math::SqrMagnitude(flat) > 1e-8f) {
        // A point ahead at eye height. In perspective the distance of 100 does not matter, as all
        // such points fall on one row.
        const Vec4 clip = viewProj * Vec4(eye + math::Normalize(flat) * 100.0f, 1.0f);
        // From -1..1 to rows: 0.5 on a screen 1080 high gives 0.75 * 1080 = 810.
        if (clip.w > 1e-6f) horizon = (clip.y / clip.w * 0.5f + 0.5f) * h;
    } else if (cam.transform().forward().y > 0.0f) {
        horizon = -h;
    }
    if (horizon >= h) return;
    const float bottom = std::max(horizon, 0.0f);
    // When the horizon is below the screen, the bottom row is already partway up the gradient:
    // horizon -540 with h 1080 starts at 540 / 1620, a third of the way.
    const Color low = Lerp(cam.horizonColor, cam.backgroundColor,
                           (bottom - horizon) / std::max(h - horizon, 1.0f));
    const Functions& gl = *gl_;
    // With the depth test off no depth is written either, so later meshes cover the sky.
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_BLEND);
    gl.Disable(GL_CULL_FACE);
    const Vec3 corners[4] = {{0, bottom, 0}, {w, bottom, 0}, {w, h, 0}, {0, h, 0}};
    const Color colors[4] = {low, low, cam.backgroundColor, cam.backgroundColor};
    const Vec2 solid = SolidUv();
    const Vec2 uvs[4] = {solid, solid, solid, solid};
    Quad(corners, colors, uvs, {0, 0});
    FlushSprites(ScreenMatrix(), true);
}

// Lays a soft dark disc on the shadow plane under each caster: first meshes not covered by a blob
// shadow, then the blob shadows themselves. It relies on the frustum, eye and fog that DrawCamera
// has stored.
void GlRenderer::DrawShadows(const DirectionalLight& light) {
    RenderWorld& world = engine().GetService<RenderWorld>();
    const float strength = math::Clamp01(light.shadowStrength);
    auto put = [&](const Vec3& p, float radius, float alpha) {
        const float height = p.y - light.shadowPlaneY;
        if (height < 0.0f || radius <= 0.0f) return;
        // Fades with height down to a third: with a fade height of 6, an object 3 up keeps 0.67 of
        // its strength, and from 6 upwards 0.33. A fade height of zero or less means no fading.
        if (light.shadowFadeHeight > 0.0f)
            alpha *= std::max(1.0f / 3.0f, 1.0f - height / light.shadowFadeHeight * (2.0f / 3.0f));
        // Raised slightly above the plane, or the depth test would make it flicker against ground
        // at the same height.
        const Vec3 at{p.x, light.shadowPlaneY + 0.01f, p.z};
        // The soft edge reaches out to twice the radius. The fog hides a shadow as it hides the
        // ground under it.
        if (!frustum_.Sees(at, 2.0f * radius) ||
            PixelRadius(at, 2.0f * radius) < kSmallestPixelRadius)
            return;
        alpha *= 1.0f - FogAt(at);
        if (alpha < kFaintestShadow) return;
        // Soft from the disc's outline inwards and outwards: half dark at the radius.
        Disc(at, {radius, 0, 0}, {0, 0, radius}, Color(0, 0, 0, alpha), 0.5f);
        ++stats_.shadows;
    };
    // A blob shadow stands for every mesh on and under its object (a model's parts, the coins
    // in a jar): those cast none of their own.
    covers_.clear();
    for (const BlobShadow* b : world.blobShadows()) covers_.push_back(&b->transform());
    // binary_search below needs the pointers in order.
    std::sort(covers_.begin(), covers_.end());
    // Starts at the object's own transform and climbs to the root, so a mesh on the same object as
    // the blob shadow counts as covered too.
    auto covered = [&](const Transform* t) {
        for (; t != nullptr; t = t->parent()) {
            if (std::binary_search(covers_.begin(), covers_.end(), t)) return true;
        }
        return false;
    };
    for (MeshRenderer* r : world.meshRenderers()) {
        if (!r->castShadows || r->mesh == PrimitiveType::Plane || r->mesh == PrimitiveType::Quad ||
            covered(&r->transform()))
            continue;
        const Mesh& m = r->GetMesh();
        const Vec3 s = r->transform().lossyScale();
        // Half the larger horizontal extent. The absolute value lets mirrored objects cast as
        // well: a mesh of side 1 scaled by x 2 and z -3 gets 1.5.
        const float radius = 0.5f * std::max(std::fabs(s.x) * (m.boundsMax.x - m.boundsMin.x),
                                             std::fabs(s.z) * (m.boundsMax.z - m.boundsMin.z));
        put(r->transform().position(), radius, strength);
    }
    for (BlobShadow* b : world.blobShadows()) {
        put(b->transform().position(), b->WorldRadius(), strength * math::Clamp01(b->strength));
    }
}

void GlRenderer::DropCaptureTarget() {
    if (gl_ != nullptr) {
        if (captureFbo_) gl_->DeleteFramebuffers(1, &captureFbo_);
        if (captureColor_) gl_->DeleteRenderbuffers(1, &captureColor_);
        if (captureDepth_) gl_->DeleteRenderbuffers(1, &captureDepth_);
    }
    // Zeroed ids and size make the next RenderCamera build a new target.
    captureFbo_ = captureColor_ = captureDepth_ = 0;
    captureWidth_ = captureHeight_ = 0;
}

// Renders into an offscreen target of the window's size, kept between calls and rebuilt when that
// size changes. On failure it returns false and leaves out untouched.
bool GlRenderer::RenderCamera(Camera& cam, RgbaImage& out) {
    if (window_ == nullptr) return false;
    const Functions& gl = *gl_;
    window_->MakeCurrent();
    const int w = window_->width(), h = window_->height();
    if (w <= 0 || h <= 0) return false;
    instanceFresh_ = false;
    if (captureFbo_ == 0 || captureWidth_ != w || captureHeight_ != h) {
        DropCaptureTarget();
        gl.GenFramebuffers(1, &captureFbo_);
        gl.GenRenderbuffers(1, &captureColor_);
        gl.GenRenderbuffers(1, &captureDepth_);
        gl.BindRenderbuffer(GL_RENDERBUFFER, captureColor_);
        gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        gl.BindRenderbuffer(GL_RENDERBUFFER, captureDepth_);
        gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
        gl.BindFramebuffer(GL_FRAMEBUFFER, captureFbo_);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                   captureColor_);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                   captureDepth_);
        const GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            Log::Error("renderer: no framebuffer to render a camera into (status {:#x})", status);
            DropCaptureTarget();
            return false;
        }
        captureWidth_ = w;
        captureHeight_ = h;
    }
    // Drawn aside: the screen's frame and the frame's figures stay as they were.
    const RenderStats stats = stats_;
    gl.BindFramebuffer(GL_FRAMEBUFFER, captureFbo_);
    gl.Viewport(0, 0, w, h);
    gl.DepthMask(GL_TRUE);
    // Clears the colour, so the image holds this camera alone. captureFbo_ is bound afterwards
    // with or without blur, which ReadPixels depends on.
    DrawCameraImage(cam, true, captureFbo_, w, h);
    RgbaImage img(w, h);
    std::vector<uint8_t> rows(img.pixels.size());
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
    gl.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // Puts the window's framebuffer and viewport back for whatever draws next.
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.ReadBuffer(GL_BACK);
    if (width_ > 0 && height_ > 0) gl.Viewport(0, 0, width_, height_);
    stats_ = stats;
    const size_t stride = static_cast<size_t>(w) * 4;
    // GL returns the bottom row first and the image wants the top one: with 3 rows, image row 0
    // comes from row 2.
    for (int y = 0; y < h; ++y) {
        std::copy_n(&rows[static_cast<size_t>(h - 1 - y) * stride], stride,
                    &img.pixels[static_cast<size_t>(y) * stride]);
    }
    out = std::move(img);
    return true;
}

// Reads the back buffer, whose contents are undefined after a swap, so call it between Draw and
// the swap. False before the first finished frame and after one skipped because the window had no
// pixels.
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
