#pragma once
// The post-process pass of a blurred camera: the camera draws into a texture of the target's size,
// a horizontal Gaussian pass takes that into a second texture, and a vertical pass writes the
// result onto the target framebuffer. The textures are made on first use and remade when the size
// changes, so a frame without a blurred camera costs nothing.
#include "engine/render/gl/GlFunctions.h"

namespace engine::gl {

class BlurPass {
public:
    // Wider blurs are drawn at this radius (each pass reads 2 x radius + 1 pixels).
    static constexpr float kMaxRadius = 64.0f;

    // The context of gl must be current from here to Release().
    explicit BlurPass(const Functions& gl) : gl_(gl) {}
    BlurPass(const BlurPass&) = delete;
    BlurPass& operator=(const BlurPass&) = delete;
    ~BlurPass() { Release(); }

    // Binds the framebuffer the camera is to draw into, w x h pixels. With keep, what target
    // holds already (the cameras drawn before) is copied in first. False, with the reason logged
    // once and target bound again, when the shaders or the framebuffers cannot be made.
    bool Begin(GLuint target, int w, int h, bool keep);
    // Writes what was drawn since Begin onto the target, blurred over radius pixels, and leaves
    // the target bound with the blending, depth test and culling off.
    void End(float radius);
    // Frees every GL object; the next Begin makes them again.
    void Release();

private:
    bool MakeProgram();
    bool MakeTargets(int w, int h);
    void DropTargets();
    void Pass(GLuint source, GLuint into, float stepX, float stepY, float radius);

    const Functions& gl_;
    GLuint program_ = 0, vao_ = 0;
    GLint uImage_ = -1, uParams_ = -1;
    // scene: the camera's image with its depth; across: after the horizontal pass.
    GLuint sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0, acrossFbo_ = 0, acrossColor_ = 0;
    int width_ = 0, height_ = 0;
    GLuint target_ = 0;
    bool failed_ = false;
};

}  // namespace engine::gl
