/*
 * Blurs a camera's image in two passes on the GPU. GlRenderer::DrawCameraImage asks RenderWorld
 * for the camera's radius; when it is above zero, Begin redirects drawing into the scene
 * framebuffer, DrawCamera runs as usual, and End filters scene into across along x, then across
 * into the target along y. Begin and End are a pair: End relies on the target, program and
 * viewport that a successful Begin left. A failed setup is remembered in failed_, and the camera
 * is then drawn straight onto the target.
 */
#include "engine/render/gl/GlBlur.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlRenderer.h"

namespace engine::gl {
namespace {

// One triangle that covers the screen, made from the vertex index alone.
constexpr const char* kBlurVertex = R"(#version 330 core
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
})";

// One direction of a separable Gaussian of standard deviation radius / 2, read texel by texel and
// clamped at the image's edges. uParams: step x, step y, taps each side, sigma.
constexpr const char* kBlurFragment = R"(#version 330 core
uniform sampler2D uImage;
uniform vec4 uParams;
out vec4 outColor;
void main() {
    ivec2 size = textureSize(uImage, 0);
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 step = ivec2(uParams.xy);
    int taps = int(uParams.z);
    float k = -0.5 / (uParams.w * uParams.w);
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = -taps; i <= taps; ++i) {
        float w = exp(k * float(i * i));
        sum += w * texelFetch(uImage, clamp(p + step * i, ivec2(0), size - 1), 0);
        total += w;
    }
    outColor = sum / total;
})";

// The texture has only level 0. GL's default minifying filter expects mipmaps and would leave it
// incomplete, so the filter is set even though the shader reads with texelFetch.
GLuint ColorTexture(const Functions& gl, int w, int h) {
    GLuint t = 0;
    gl.GenTextures(1, &t);
    gl.BindTexture(GL_TEXTURE_2D, t);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    return t;
}

}  // namespace

bool BlurPass::MakeProgram() {
    std::string error;
    program_ = LinkProgram(gl_, kBlurVertex, kBlurFragment, &error);
    if (program_ == 0) {
        Log::Error("renderer: no blur ({}); cameras are drawn sharp", error);
        return false;
    }
    uImage_ = gl_.GetUniformLocation(program_, "uImage");
    uParams_ = gl_.GetUniformLocation(program_, "uParams");
    // The vertex shader takes no attributes, but a core profile still needs a vertex array bound
    // to draw.
    gl_.GenVertexArrays(1, &vao_);
    return true;
}

// The old set goes first, so a resize never holds two. width_ and height_ are set only once both
// framebuffers have passed their check, so they describe targets that can be drawn into.
bool BlurPass::MakeTargets(int w, int h) {
    DropTargets();
    sceneColor_ = ColorTexture(gl_, w, h);
    acrossColor_ = ColorTexture(gl_, w, h);
    gl_.GenRenderbuffers(1, &sceneDepth_);
    gl_.BindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    gl_.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    gl_.BindRenderbuffer(GL_RENDERBUFFER, 0);
    gl_.GenFramebuffers(1, &sceneFbo_);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
    gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
    GLenum status = gl_.CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        gl_.GenFramebuffers(1, &acrossFbo_);
        gl_.BindFramebuffer(GL_FRAMEBUFFER, acrossFbo_);
        gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, acrossColor_,
                                 0);
        status = gl_.CheckFramebufferStatus(GL_FRAMEBUFFER);
    }
    gl_.BindFramebuffer(GL_FRAMEBUFFER, target_);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error(
            "renderer: no framebuffer to blur a camera in (status {:#x}); cameras are "
            "drawn sharp",
            status);
        DropTargets();
        return false;
    }
    width_ = w;
    height_ = h;
    return true;
}

// Can run on a half-built set, as ids still at zero are skipped. Clearing the size too makes the
// next Begin build the targets again.
void BlurPass::DropTargets() {
    if (sceneFbo_) gl_.DeleteFramebuffers(1, &sceneFbo_);
    if (acrossFbo_) gl_.DeleteFramebuffers(1, &acrossFbo_);
    if (sceneDepth_) gl_.DeleteRenderbuffers(1, &sceneDepth_);
    if (sceneColor_) gl_.DeleteTextures(1, &sceneColor_);
    if (acrossColor_) gl_.DeleteTextures(1, &acrossColor_);
    sceneFbo_ = acrossFbo_ = sceneDepth_ = sceneColor_ = acrossColor_ = 0;
    width_ = height_ = 0;
}

void BlurPass::Release() {
    DropTargets();
    if (program_) gl_.DeleteProgram(program_);
    if (vao_) gl_.DeleteVertexArrays(1, &vao_);
    program_ = vao_ = 0;
    failed_ = false;
}

bool BlurPass::Begin(GLuint target, int w, int h, bool keep) {
    target_ = target;
    if (failed_) return false;
    if ((program_ == 0 && !MakeProgram()) ||
        ((w != width_ || h != height_) && !MakeTargets(w, h))) {
        // Later frames do not try again, which would log the same error each time; Release clears
        // the flag.
        failed_ = true;
        return false;
    }
    if (keep) {
        // Only colour is copied: DrawCamera clears the depth itself before it draws.
        gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, target);
        gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneFbo_);
        gl_.BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    gl_.BindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    gl_.Viewport(0, 0, w, h);
    return true;
}

void BlurPass::Pass(GLuint source, GLuint into, float stepX, float stepY, float radius) {
    gl_.BindFramebuffer(GL_FRAMEBUFFER, into);
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.BindTexture(GL_TEXTURE_2D, source);
    // Radius 10 gives 10 taps each side at sigma 5: 21 texels a pass, the outermost weighted
    // exp(-2), about 0.14 of the centre. Radius 2.5 rounds up to 3 taps with sigma 1.25.
    const float params[4] = {stepX, stepY, std::ceil(radius), radius * 0.5f};
    gl_.Uniform4fv(uParams_, 1, params);
    gl_.DrawArrays(GL_TRIANGLES, 0, 3);
}

void BlurPass::End(float radius) {
    // The radius must be above zero, since the shader divides by sigma squared; DrawCameraImage
    // returns earlier otherwise. A radius of 100 is cut to 64, or 129 texels a pass.
    radius = std::clamp(radius, 0.0f, kMaxRadius);
    gl_.Disable(GL_DEPTH_TEST);
    gl_.Disable(GL_BLEND);
    gl_.Disable(GL_CULL_FACE);
    gl_.UseProgram(program_);
    gl_.Uniform1i(uImage_, 0);
    gl_.BindVertexArray(vao_);
    // Each pass reads one texture and writes another, as sampling a texture while drawing into it
    // is undefined.
    Pass(sceneColor_, acrossFbo_, 1, 0, radius);
    Pass(acrossColor_, target_, 0, 1, radius);
    gl_.BindVertexArray(0);
    gl_.BindTexture(GL_TEXTURE_2D, 0);
}

void GlRenderer::DrawCameraImage(Camera& cam, bool clearColour, GLuint target, int w, int h) {
    const float radius = engine().GetService<RenderWorld>().BlurRadius(cam);
    if (radius <= 0.0f) {
        DrawCamera(cam, clearColour);
        return;
    }
    if (!blur_) blur_ = std::make_unique<BlurPass>(*gl_);
    // A camera that draws over the ones before it blurs what they drew too, as they show
    // through it.
    const bool drawn = blur_->Begin(target, w, h, !clearColour);
    // Runs whether or not Begin succeeded: after a failure the target is the one bound, so the
    // image lands there sharp.
    DrawCamera(cam, clearColour);
    if (!drawn) return;
    blur_->End(radius);
    ++stats_.blurredCameras;
}

}  // namespace engine::gl
