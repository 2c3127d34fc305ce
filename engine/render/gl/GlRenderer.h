#pragma once
// Draws an engine's frame with OpenGL 3.3 in the render phase: for every camera by depth the sky,
// the opaque meshes, soft blob shadows, transparent meshes (far to near), particles and 3D text;
// then the canvases' images and text, the overlay labels and the status line on top. Attach it to
// an open window; without one it draws nothing. The frame stays readable until the window
// presents it.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Service.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/gl/Font.h"
#include "engine/render/gl/GlFunctions.h"
#include "engine/render/gl/TextLayoutCache.h"

namespace engine {
class Camera;
class Image;
class MeshRenderer;
class Text3D;
class Transform;
}  // namespace engine

namespace engine::gl {

class BlurPass;
class Window;

struct RenderStats {
    int meshes = 0;
    int drawCalls = 0;
    int glyphs = 0;
    // Texts laid out again this frame (new or changed); steady text is drawn from the cache.
    int textLayouts = 0;
    int shadows = 0;
    int spriteQuads = 0;  // of the sprite batches: the sky, shadows, particles, text and UI
    int culled = 0;       // meshes left out, wholly outside the view or under a pixel across
    int coarse = 0;       // meshes drawn at a coarser level of detail, being small on the screen
    // Cameras drawn through the blur pass.
    int blurredCameras = 0;
};

class GlRenderer final : public Service, public FrameSource {
public:
    static constexpr const char* kDefaultFont =
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    static constexpr float kOverlayFontSize = 16.0f;

    explicit GlRenderer(Engine& e);
    ~GlRenderer() override;

    // Compiles the shaders and loads the font; false, with the reason in error, on failure.
    // The window must outlive the renderer or be detached first.
    bool Attach(Window& window, std::string* error, const std::string& fontPath = kDefaultFont);
    void Detach();
    bool attached() const { return window_ != nullptr; }

    const RenderStats& stats() const { return stats_; }
    Font* font() const { return font_.get(); }

    // Draws the current frame now (the render phase calls it).
    void Draw();
    void OnRender() override;
    bool ReadFrame(RgbaImage& out) override;
    bool RenderCamera(Camera& cam, RgbaImage& out) override;

private:
    struct MeshBuffers {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei count = 0;
    };
    // One mesh of a batch: its model matrix and material, as vertex attributes that advance once
    // per instance. The shader turns normals with the model matrix itself, which is exact for
    // rotations and scales along the mesh's axes (a shear, from a rotated child of a stretched
    // parent, lights a little off) and saves the normal matrix's attributes on every vertex.
    struct MeshInstance {
        Mat4 model;
        Vec4 color;
        Vec3 emission;
    };
    struct SpriteVertex {
        Vec3 position;
        Vec2 uv;
        uint32_t color;  // RGBA, 8 bits each
        // The outline's outward shift in atlas distance units, and the edge's softness (0: a
        // pixel wide).
        Vec2 shape;
    };
    // A sphere around a mesh's bounds as a model matrix places, turns and stretches them.
    struct Bounds {
        Vec3 centre;
        float radius;
        static Bounds Of(const Mesh& mesh, const Mat4& model);
    };
    // The planes that bound a camera's view, normals inwards.
    struct ViewVolume {
        Vec4 planes[6];
        static ViewVolume Of(const Mat4& viewProj);
        // Whether a sphere reaches into the view.
        bool Sees(const Vec3& centre, float radius) const;
    };
    struct Blended {
        MeshRenderer* renderer;
        float depth;
        size_t order;
        int slot;
    };
    void DrawCamera(Camera& cam, bool clearColour);
    // The radius in screen pixels of a sphere of the camera being drawn; huge when it reaches
    // the eye.
    float PixelRadius(const Vec3& centre, float radius) const;
    // Whether a sphere lies wholly in the full fog where the background shows the fog colour
    // alone, so that what it holds would draw nothing to see.
    bool LostInFog(const Vec3& centre, float radius) const;
    // The share of the fog colour at a point, 0 to 1.
    float FogAt(const Vec3& p) const;
    // DrawCamera onto target (w x h), through the blur pass when the camera has a blur.
    void DrawCameraImage(Camera& cam, bool clearColour, GLuint target, int w, int h);
    void DrawSky(const Camera& cam, const Mat4& viewProj);
    void DrawShadows(const DirectionalLight& light);
    // Points the bound mesh's per-instance attributes at the instance buffer from base on.
    void PointInstances(size_t base);
    void DrawUi();
    void DrawImage(const Image& image, const Rect& r, const Mat4& toScreen, const Color& color,
                   bool held);
    // A mesh's slot: its primitive and level of detail, which index meshes_ and opaque_.
    static int Slot(PrimitiveType p, int detail) {
        return static_cast<int>(p) * Mesh::kDetailLevels + detail;
    }
    const MeshBuffers& Buffers(int slot);
    static MeshInstance Instance(MeshRenderer& r);
    // Draws n meshes of one slot in one instanced call, in the order given.
    void DrawMeshes(int slot, const MeshInstance* instances, size_t n, bool transparent);
    // Sprite batch: coloured triangles sampling the atlas. Corners a, b, c, d take the uv
    // corners (min.x, min.y), (max.x, min.y), max, (min.x, max.y); the solid texel by default.
    void Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Color& color,
              Vec2 uvMin = {-1, -1}, Vec2 uvMax = {-1, -1}, Vec2 shape = {0, 0});
    void Quad(const Vec3 (&corners)[4], const Color (&colors)[4], const Vec2 (&uvs)[4], Vec2 shape);
    // A rectangle with round corners of radius r, cut from the atlas disc, edges smoothed.
    void RoundedRect(const Rect& rect, float r, const Color& color, const Mat4& toScreen);
    // A soft or crisp disc of the atlas: centre and the two half-axis vectors of its radius.
    void Disc(const Vec3& centre, const Vec3& axisU, const Vec3& axisV, const Color& color,
              float softness);
    // Text with an optional outline outlineWidth times the font size wide. key: whoever draws
    // the text, under which its layout is kept between frames.
    void Text(const void* key, std::string_view text, const Rect& rect, float size,
              TextAnchor anchor, const Color& color, const Mat4* toWorld = nullptr,
              const Color& outlineColor = Color::Clear(), float outlineWidth = 0.0f);
    // Draws the batch; plain takes the vertex colours alone, without the atlas.
    void FlushSprites(const Mat4& mvp, bool plain = false);
    void UploadAtlas();
    const std::vector<uint8_t>& Atlas() const;
    static Vec2 SolidUv();
    // Screen pixels, origin at the bottom left, to clip space.
    Mat4 ScreenMatrix() const;

    const Functions* gl_ = nullptr;
    Window* window_ = nullptr;
    GLuint meshProgram_ = 0, spriteProgram_ = 0, plainProgram_ = 0;
    GLint uViewProj_ = -1, uLightDir_ = -1, uLightColor_ = -1, uAmbient_ = -1, uGroundAmbient_ = -1,
          uCameraPos_ = -1, uFog_ = -1, uFogColor_ = -1, uTransparent_ = -1, uSpriteMvp_ = -1,
          uPlainMvp_ = -1, uSpriteTex_ = -1;
    std::vector<MeshBuffers> meshes_;
    GLuint instanceVbo_ = 0;
    size_t instanceCapacity_ = 0;
    size_t instanceUsed_ = 0;                        // bytes of this frame's batches in the store
    bool instanceFresh_ = false;                     // the store was taken fresh this frame
    std::vector<std::vector<MeshInstance>> opaque_;  // by slot, reused every frame
    std::vector<MeshInstance> run_;
    ViewVolume frustum_{};  // of the camera being drawn
    // The fog of the camera being drawn: start, end (infinite without fog), and the height below
    // which its background is the fog colour (infinite without a sky, or none when the camera
    // draws over another's picture).
    Vec3 eye_{0.0f};
    float fogStart_ = 0.0f, fogEnd_ = 0.0f, fogBelow_ = 0.0f;
    Mat4 viewProj_{1.0f};  // of the camera being drawn
    float pixelsPerUnit_ =
        0.0f;  // screen pixels a unit spans at a depth of 1 (perspective) or at any (orthographic)
    std::vector<Blended> blended_;  // this camera's transparent meshes, reused every frame
    std::vector<Camera*> cameras_;
    std::vector<Text3D*> texts_;            // this camera's 3D texts
    std::vector<const Transform*> covers_;  // the objects of this frame's blob shadows, sorted
    GLuint spriteVao_ = 0, spriteVbo_ = 0;
    size_t spriteCapacity_ = 0;
    GLuint atlasTexture_ = 0;
    std::vector<SpriteVertex> sprites_;
    std::unique_ptr<Font> font_;
    TextLayoutCache layouts_;
    // The solid texel and the disc when there is no font.
    std::vector<uint8_t> shapesAtlas_;
    Rect discUv_;
    RenderStats stats_;
    int width_ = 0, height_ = 0;
    bool drawn_ = false;
    // The framebuffer that RenderCamera draws into, made at the window's size on first use.
    GLuint captureFbo_ = 0, captureColor_ = 0, captureDepth_ = 0;
    int captureWidth_ = 0, captureHeight_ = 0;
    void DropCaptureTarget();
    // Made when a camera is first drawn blurred.
    std::unique_ptr<BlurPass> blur_;
};

}  // namespace engine::gl
