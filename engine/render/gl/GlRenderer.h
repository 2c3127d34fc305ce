#pragma once
// Draws an engine's frame with OpenGL 3.3 in the render phase: for every camera by depth the
// opaque meshes, blob shadows, transparent meshes (far to near), particles and 3D text; then the
// canvases' images and text, the overlay labels and the status line on top. Attach it to an open
// window; without one it draws nothing. The frame stays readable until the window presents it.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Service.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/gl/Font.h"
#include "engine/render/gl/GlFunctions.h"
#include "engine/render/gl/TextLayoutCache.h"

namespace engine {
class Camera;
class MeshRenderer;
}  // namespace engine

namespace engine::gl {

class Window;

struct RenderStats {
    int meshes = 0;
    int drawCalls = 0;
    int glyphs = 0;
    // Texts laid out again this frame (new or changed); steady text is drawn from the cache.
    int textLayouts = 0;
};

class GlRenderer final : public Service, public FrameSource {
public:
    static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr float kOverlayFontSize = 16.0f;

    explicit GlRenderer(Engine& e);
    ~GlRenderer() override;

    // Compiles the shaders and loads the font; false, with the reason in error, on failure.
    // The window must outlive the renderer or be detached first.
    bool Attach(Window& window, std::string* error, const std::string& fontPath = kDefaultFont);
    void Detach();
    bool attached() const { return window_ != nullptr; }

    // Drawn on a dark band across the middle over everything (e.g. "Paused"); empty shows nothing.
    std::string statusText;
    const RenderStats& stats() const { return stats_; }
    Font* font() const { return font_.get(); }

    // Draws the current frame now (the render phase calls it).
    void Draw();
    void OnRender() override;
    bool ReadFrame(RgbaImage& out) override;

private:
    struct MeshBuffers {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei count = 0;
    };
    // One mesh of a batch: its model and normal matrices and material, as vertex attributes that
    // advance once per instance.
    struct MeshInstance {
        Mat4 model;
        glm::mat3 normal;
        Vec4 color;
        Vec3 emission;
    };
    struct SpriteVertex {
        Vec3 position;
        Vec2 uv;
        Vec4 color;
    };
    void DrawCamera(Camera& cam, bool clearColour);
    void DrawUi();
    const MeshBuffers& Buffers(int primitive);
    static MeshInstance Instance(MeshRenderer& r);
    // Draws n meshes of one primitive in one instanced call, in the order given.
    void DrawMeshes(int primitive, const MeshInstance* instances, size_t n, bool transparent);
    // Sprite batch: textured, coloured triangles sharing the atlas.
    void Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Color& color,
              Vec2 uvMin = {-1, -1}, Vec2 uvMax = {-1, -1});
    // key: whoever draws the text, under which its layout is kept between frames.
    void Text(const void* key, std::string_view text, const Rect& rect, float size,
              TextAnchor anchor, const Color& color, const Mat4* toWorld = nullptr);
    void FlushSprites(const Mat4& mvp);
    void UploadAtlas();

    const Functions* gl_ = nullptr;
    Window* window_ = nullptr;
    GLuint meshProgram_ = 0, spriteProgram_ = 0;
    GLint uViewProj_ = -1, uLightDir_ = -1, uLightColor_ = -1, uAmbient_ = -1, uTransparent_ = -1,
          uSpriteMvp_ = -1, uSpriteTex_ = -1;
    std::vector<MeshBuffers> meshes_;
    GLuint instanceVbo_ = 0;
    size_t instanceCapacity_ = 0;
    std::vector<std::vector<MeshInstance>> opaque_;  // by primitive, reused every frame
    std::vector<MeshInstance> run_;
    struct Blended {
        MeshRenderer* renderer;
        float depth;
        size_t order;
    };
    std::vector<Blended> blended_;  // this camera's transparent meshes, reused every frame
    std::vector<Camera*> cameras_;
    GLuint spriteVao_ = 0, spriteVbo_ = 0;
    size_t spriteCapacity_ = 0;
    GLuint atlasTexture_ = 0;
    std::vector<SpriteVertex> sprites_;
    std::unique_ptr<Font> font_;
    TextLayoutCache layouts_;
    RenderStats stats_;
    int width_ = 0, height_ = 0;
    bool drawn_ = false;
};

}  // namespace engine::gl
