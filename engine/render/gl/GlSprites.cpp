// The sprite batch of the renderer (text, discs, rounded rectangles) and the UI pass drawn with it.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/text/ScreenText.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"

namespace engine::gl {
namespace {

// Turns rectangles, discs, images and text into coloured triangles and draws them in batches.
// Shapes end up in Quad, which appends six vertices to sprites_, and nothing reaches OpenGL until
// FlushSprites uploads that list, draws it with one matrix and empties it. Triangles in a batch
// are drawn in the order they were added, so in the UI pass, where the depth test is off, later
// calls cover earlier ones. DrawUi fills one batch with the canvas elements, then the overlay
// labels, then the status line, and flushes it in screen pixels. Vertices batched together must
// therefore share one coordinate space.
Color Tint(const Color& c, float k, float alpha = 1.0f) {
    return {c.r * k, c.g * k, c.b * k, c.a * alpha};
}

// Packs red into the lowest byte and alpha into the highest, rounding to nearest: 0.5 becomes 128.
// Values outside 0 to 1 are clamped, and NaN is turned into 0 first because a clamp need not catch
// it and lround has no defined result for it.
uint32_t Pack(const Color& c) {
    auto byte = [](float v) {
        return static_cast<uint32_t>(std::lround(math::Clamp01(std::isnan(v) ? 0.0f : v) * 255.0f));
    };
    return byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16 | byte(c.a) << 24;
}

// The widest outline the atlas distances allow, as a share of the font size, with room left for
// the smoothed edge.
constexpr float kMaxOutline = 0.2f;

}  // namespace

// The centre of the atlas's first texel, half a texel in from both sides, so that filtering does
// not mix in its neighbours.
Vec2 GlRenderer::SolidUv() {
    const float solid = 0.5f / Font::kAtlasSize;
    return {solid, solid};
}

// Scales by 2 / size and shifts by -1, so in an 800 pixel wide window x = 0 lands on -1, 400 on 0
// and 800 on 1. Both sizes must be above zero.
Mat4 GlRenderer::ScreenMatrix() const {
    Mat4 ortho(1.0f);
    ortho[0][0] = 2.0f / static_cast<float>(width_);
    ortho[1][1] = 2.0f / static_cast<float>(height_);
    ortho[3][0] = -1.0f;
    ortho[3][1] = -1.0f;
    return ortho;
}

// Without a font the shapes still have an atlas to sample, while Text draws nothing.
const std::vector<uint8_t>& GlRenderer::Atlas() const {
    return font_ ? font_->atlas() : shapesAtlas_;
}

// Sets the blend, depth and cull state it needs and leaves it set, so whatever draws next must set
// its own.
void GlRenderer::DrawUi() {
    const Functions& gl = *gl_;
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);

    if (auto* ui = engine().FindService<UISystem>()) {
        for (const PlacedGraphic& el : ui->Elements()) {
            // Squashed flat (scaled to zero on an axis): nothing to draw.
            if (el.screen.width < 0.0f) continue;
            Graphic* g = el.graphic;
            Color color = g->color;
            bool held = false;
            // The state shows on the graphic that the Selectable names as its target; another
            // graphic on the same object keeps its plain colour. Being disabled wins over being
            // pressed.
            if (auto* sel = g->GetComponent<Selectable>();
                sel != nullptr && sel->targetGraphic.Get() == g) {
                if (!sel->IsInteractable()) {
                    color = Tint(color, 0.78f, 0.5f);
                } else if (sel->pressed()) {
                    color = Tint(color, 0.78f);
                    held = true;
                }
            }
            // A wholly clear element (a faded-out backdrop over the whole screen) changes no
            // pixel: blending it would cost a full-screen pass for nothing.
            if (color.a <= 0.0f) continue;
            // Drawn in the element's own units and carried to the screen by its transform, so a
            // scaled or turned rectangle (a punched label, a spinning icon) draws as it is.
            const float det = el.invX.x * el.invY.y - el.invX.y * el.invY.x;
            // The determinant is the inverse of the element's area scale, so near zero there is no
            // usable inverse and the divisions below would blow up.
            if (std::fabs(det) < 1e-8f) continue;
            // invX and invY are the rows that take a screen offset from origin to local units;
            // this builds the inverse of that 2x2 matrix, column by column. With invX = (0.5, 0)
            // and invY = (0, 0.5), det is 0.25 and the columns become (2, 0) and (0, 2): one local
            // unit spans two pixels.
            Mat4 toScreen(1.0f);
            toScreen[0] = Vec4(el.invY.y / det, -el.invY.x / det, 0, 0);
            toScreen[1] = Vec4(-el.invX.y / det, el.invX.x / det, 0, 0);
            toScreen[3] = Vec4(el.origin.x, el.origin.y, 0, 1);
            const Rect& r = el.local;
            if (auto* image = dynamic_cast<Image*>(g)) {
                DrawImage(*image, r, toScreen, color, held);
            } else if (auto* label = dynamic_cast<Label*>(g)) {
                float size = static_cast<float>(label->fontSize);
                if (label->shrinkToFit && font_ && r.width > 0.0f) {
                    const float wide = font_->Measure(label->text, size).x;
                    // Takes the width as proportional to the font size: text 200 wide at size 40
                    // in a rectangle 100 wide is drawn at size 20. The height is not considered,
                    // and text that already fits is never enlarged.
                    if (wide > r.width) size *= r.width / wide;
                }
                Text(g, label->text, r, size, label->alignment, color, &toScreen,
                     label->outlineColor, label->outlineWidth);
            } else if (auto* st = dynamic_cast<ScreenText*>(g)) {
                Text(g, st->text, r, st->fontSize, st->alignment, color, &toScreen,
                     st->outlineColor, st->outlineWidth);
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
    // The status line, on a dark band across the middle over everything, which it dims: the
    // game is plainly stopped.
    const RenderWorld& world = engine().GetService<RenderWorld>();
    // Bound by reference because the string's address is the layout key below; a local copy would
    // not give a dependable key from frame to frame.
    if (const std::string& statusText = world.statusText; !statusText.empty()) {
        Quad({0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}, Color(0, 0, 0, 0.35f));
        const Rect band{0, h * 0.5f - 50, w, 100};
        Quad({band.x, band.y, 0}, {band.xMax(), band.y, 0}, {band.xMax(), band.yMax(), 0},
             {band.x, band.yMax(), 0}, Color(0, 0, 0, 0.45f));
        Text(&statusText, statusText, band, 56, TextAnchor::MiddleCenter, Color::White());
        if (const std::string& hint = world.statusHint; !hint.empty()) {
            const Rect below{0, band.y - 52, w, 44};
            Text(&hint, hint, below, 28, TextAnchor::MiddleCenter, Color::White(), nullptr,
                 Color(0.17f, 0.17f, 0.23f, 1.0f), 0.14f);
        }
    }
    // The single flush for the whole UI: an earlier one would split the batch and cost another
    // draw call.
    FlushSprites(ScreenMatrix());
}

// Cuts the rectangle down to the filled part first, so the corners and the edge band are shaped to
// what remains. Everything is worked out in the element's local units and toScreen is applied to
// the finished corners.
void GlRenderer::DrawImage(const Image& image, const Rect& r, const Mat4& toScreen,
                           const Color& color, bool held) {
    Rect fill = r;
    if (image.type == ImageType::Filled) {
        const float f = image.FillFraction();
        if (image.fillMethod == FillMethod::Horizontal) {
            fill.width = r.width * f;
            // Origin 1 keeps the far side fixed: x = 10, width 100 and a quarter filled gives a
            // width of 25 starting at x = 85.
            if (image.fillOrigin == 1) fill.x = r.xMax() - fill.width;
        } else if (image.fillMethod == FillMethod::Vertical) {
            fill.height = r.height * f;
            if (image.fillOrigin == 1) fill.y = r.yMax() - fill.height;
        }
    }
    if (fill.width <= 0 || fill.height <= 0) return;
    const float radius = std::max(image.cornerRadius, 0.0f);
    // The early return above guarantees a positive height, which keeps the clamp's upper bound
    // above its lower one. Half the height is the limit, so the face never gets thinner than the
    // edge.
    const float edge = std::clamp(image.edgeHeight, 0.0f, fill.height * 0.5f);
    if (edge <= 0.0f) {
        RoundedRect(fill, radius, color, toScreen);
        return;
    }
    // The band is the face's own shape moved down by the edge; a held button's face sinks into
    // it.
    const float sink = held ? edge * 0.6f : 0.0f;
    const Rect band{fill.x, fill.y, fill.width, fill.height - edge};
    const Rect face{fill.x, fill.y + edge - sink, fill.width, fill.height - edge};
    // The band goes in first so that the face covers its upper part. With height 40 and edge 8
    // both are 32 high and 8 units of band show below the face; held, the face sinks by 4.8 and
    // 3.2 remain.
    RoundedRect(band, radius, Tint(color, std::max(image.edgeShade, 0.0f)), toScreen);
    RoundedRect(face, radius, color, toScreen);
}

void GlRenderer::Quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
                      const Color& color, Vec2 uvMin, Vec2 uvMax, Vec2 shape) {
    // A negative uvMin.x is the mark for "no texture given", so real atlas coordinates must not be
    // negative there.
    if (uvMin.x < 0) uvMin = uvMax = SolidUv();
    const Vec3 corners[4] = {a, b, c, d};
    const Color colors[4] = {color, color, color, color};
    const Vec2 uvs[4] = {uvMin, {uvMax.x, uvMin.y}, uvMax, {uvMin.x, uvMax.y}};
    Quad(corners, colors, uvs, shape);
}

// Splits the quad along the diagonal from corner 0 to corner 2. FlushSprites counts quads as
// vertices / 6, so anything added to sprites_ must keep to six per quad.
void GlRenderer::Quad(const Vec3 (&corners)[4], const Color (&colors)[4], const Vec2 (&uvs)[4],
                      Vec2 shape) {
    const uint32_t packed[4] = {Pack(colors[0]), Pack(colors[1]), Pack(colors[2]), Pack(colors[3])};
    for (int i : {0, 1, 2, 0, 2, 3}) {
        sprites_.push_back({corners[i], uvs[i], packed[i], shape});
    }
}

void GlRenderer::RoundedRect(const Rect& rect, float r, const Color& color, const Mat4& toScreen) {
    auto at = [&](float x, float y) { return Vec3(toScreen * Vec4(x, y, 0, 1)); };
    // Limits the radius to half the shorter side, so opposite corners meet at most: a 100 x 20
    // rectangle with radius 30 gets 10 and has fully round ends.
    r = std::min({r, rect.width * 0.5f, rect.height * 0.5f});
    if (r <= 0.0f) {
        Quad(at(rect.x, rect.y), at(rect.xMax(), rect.y), at(rect.xMax(), rect.yMax()),
             at(rect.x, rect.yMax()), color);
        return;
    }
    // Nine pieces: the corners are quarters of the disc, the sides stretch its middle lines and
    // the centre lies wholly inside, so every outline comes from the disc's smoothed edge.
    const float xs[4] = {rect.x, rect.x + r, rect.xMax() - r, rect.xMax()};
    const float ys[4] = {rect.y, rect.y + r, rect.yMax() - r, rect.yMax()};
    const Vec2 c = discUv_.center();
    // The two middle entries are equal, so the middle column samples a single line of the disc
    // however wide it is stretched, and the corners keep their shape.
    const float us[4] = {discUv_.x, c.x, c.x, discUv_.xMax()};
    const float vs[4] = {discUv_.y, c.y, c.y, discUv_.yMax()};
    const Color colors[4] = {color, color, color, color};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // When the radius is half a side, the middle row or column has no size and is left
            // out.
            if (xs[i + 1] - xs[i] <= 0.0f || ys[j + 1] - ys[j] <= 0.0f) continue;
            const Vec3 corners[4] = {at(xs[i], ys[j]), at(xs[i + 1], ys[j]),
                                     at(xs[i + 1], ys[j + 1]), at(xs[i], ys[j + 1])};
            const Vec2 uvs[4] = {
                {us[i], vs[j]}, {us[i + 1], vs[j]}, {us[i + 1], vs[j + 1]}, {us[i], vs[j + 1]}};
            Quad(corners, colors, uvs, {0, 0});
        }
    }
}

void GlRenderer::Disc(const Vec3& centre, const Vec3& axisU, const Vec3& axisV, const Color& color,
                      float softness) {
    // A soft edge fades out beyond the outline: take in the disc's margin as well.
    const float grow =
        softness > 0.0f ? 1.0f + static_cast<float>(Font::kSpread) / Font::kDiscRadius : 1.0f;
    const Vec3 u = axisU * grow, v = axisV * grow;
    // Positions and atlas coordinates grow by the same factor, so the disc's outline stays at the
    // given axes and the quad just gains room for the fade.
    const Vec2 half = discUv_.size() * (0.5f * grow);
    const Vec2 c = discUv_.center();
    Quad(centre - u - v, centre + u - v, centre + u + v, centre - u + v, color, c - half, c + half,
         {0, softness});
}

// Lays the text out through the cache, then adds quads for the letters. With toWorld the rectangle
// is in the local units of that matrix; without it, it is already in the batch's own space. Clear
// text drops its outline too, whose alpha is multiplied by the text's.
void GlRenderer::Text(const void* key, std::string_view text, const Rect& rect, float size,
                      TextAnchor anchor, const Color& color, const Mat4* toWorld,
                      const Color& outlineColor, float outlineWidth) {
    if (!font_ || text.empty() || color.a <= 0) return;
    const std::vector<GlyphQuad>& quads = layouts_.Get(key, *font_, text, rect, size, anchor);
    auto corners = [&](const GlyphQuad& q) {
        std::array<Vec3, 4> p = {Vec3{q.min.x, q.min.y, 0}, Vec3{q.max.x, q.min.y, 0},
                                 Vec3{q.max.x, q.max.y, 0}, Vec3{q.min.x, q.max.y, 0}};
        if (toWorld != nullptr) {
            for (Vec3& x : p) x = Vec3(*toWorld * Vec4(x, 1));
        }
        return p;
    };
    // The outlines of all the letters first, so that no letter's outline covers its neighbour.
    const float outline = std::min(outlineWidth, kMaxOutline);
    if (outline > 0.0f && outlineColor.a > 0.0f) {
        const Color ring{outlineColor.r, outlineColor.g, outlineColor.b, outlineColor.a * color.a};
        // The outline's share of the font size times the size the atlas was made at gives atlas
        // pixels, and the scale turns those into distance units. The drawn size plays no part, so
        // the outline grows with the letters.
        const Vec2 shape{outline * Font::kBaseSize * Font::kDistanceScale, 0};
        for (const GlyphQuad& q : quads) {
            const auto p = corners(q);
            Quad(p[0], p[1], p[2], p[3], ring, q.uvMin, q.uvMax, shape);
        }
    }
    for (const GlyphQuad& q : quads) {
        const auto p = corners(q);
        Quad(p[0], p[1], p[2], p[3], color, q.uvMin, q.uvMax);
        // Counted in this pass alone, so an outlined letter counts as one glyph although it adds
        // two quads.
        ++stats_.glyphs;
    }
}

// Sends the whole atlas again when the font has changed it. FlushSprites calls this just before
// drawing, so glyphs added while the batch was being filled are in the texture by then.
void GlRenderer::UploadAtlas() {
    if (!font_ || !font_->atlasDirty()) return;
    gl_->BindTexture(GL_TEXTURE_2D, atlasTexture_);
    gl_->TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Font::kAtlasSize, Font::kAtlasSize, GL_RED,
                       GL_UNSIGNED_BYTE, font_->atlas().data());
    font_->MarkUploaded();
}

// Uses whatever blend and depth state the caller has set. An empty batch returns before touching
// any OpenGL state or the counters.
void GlRenderer::FlushSprites(const Mat4& mvp, bool plain) {
    if (sprites_.empty()) return;
    const Functions& gl = *gl_;
    if (plain) {
        gl.UseProgram(plainProgram_);
        gl.UniformMatrix4fv(uPlainMvp_, 1, GL_FALSE, &mvp[0][0]);
    } else {
        UploadAtlas();
        gl.UseProgram(spriteProgram_);
        gl.UniformMatrix4fv(uSpriteMvp_, 1, GL_FALSE, &mvp[0][0]);
        gl.ActiveTexture(GL_TEXTURE0);
        // Bound here regardless of the upload, since UploadAtlas returns without binding when the
        // atlas has not changed.
        gl.BindTexture(GL_TEXTURE_2D, atlasTexture_);
        gl.Uniform1i(uSpriteTex_, 0);
    }
    gl.BindVertexArray(spriteVao_);
    gl.BindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    const size_t bytes = sprites_.size() * sizeof(SpriteVertex);
    if (bytes > spriteCapacity_) {
        // At least doubles the store, so a slowly growing batch does not reallocate at each flush:
        // from 1000 bytes, a need of 1200 gives 2000 and a need of 5000 gives 5000. It never
        // shrinks here.
        spriteCapacity_ = std::max(bytes, spriteCapacity_ * 2);
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(spriteCapacity_), nullptr,
                      GL_DYNAMIC_DRAW);
    }
    gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), sprites_.data());
    gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(sprites_.size()));
    ++stats_.drawCalls;
    stats_.spriteQuads += static_cast<int>(sprites_.size() / 6);
    gl.BindVertexArray(0);
    // Without this the next batch would draw these triangles again under its own matrix. The
    // vector keeps its memory for reuse.
    sprites_.clear();
}

}  // namespace engine::gl
