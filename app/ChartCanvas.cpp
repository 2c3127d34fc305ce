/*
 * Draws charts in memory into an image of four bytes per pixel. Shapes work out each pixel's
 * coverage from its distance to their edge, and text takes it from FreeType's glyph bitmaps; both
 * end in Blend, which clips to the image and mixes the colour in, so later calls paint over
 * earlier ones. VerticalGradient overwrites every pixel instead and so belongs before the rest. If
 * the font cannot be loaded, fontError_ holds the reason, text draws nothing and shapes still
 * work.
 */
#include "app/ChartCanvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <vector>

namespace fanus::app {

// Reads two hex digits per channel from the first character on: "ff8000" gives 1, 128/255 (about
// 0.5) and 0. Any other character counts as the digit 0, and a channel past the end of the text is
// 0.
engine::Color Hex(std::string_view rgb, float alpha) {
    auto channel = [&](size_t at) {
        int v = 0;
        for (size_t i = at; i < at + 2 && i < rgb.size(); ++i) {
            const char ch = rgb[i];
            const int digit = ch >= '0' && ch <= '9'   ? ch - '0'
                              : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                              : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                       : 0;
            v = v * 16 + digit;
        }
        return static_cast<float>(v) / 255.0f;
    };
    return {channel(0), channel(2), channel(4), alpha};
}

// Owns the FreeType handles. The face has to go before the library it was opened from.
struct ChartCanvas::FontFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FontFace() {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

ChartCanvas::ChartCanvas(int width, int height, const std::string& fontPath)
    : image_(width, height), font_(std::make_unique<FontFace>()) {
    if (FT_Init_FreeType(&font_->library) != 0) {
        fontError_ = "FreeType did not start";
        return;
    }
    if (FT_New_Face(font_->library, fontPath.c_str(), 0, &font_->face) != 0) {
        // Null is what the text methods and the FontFace destructor test for.
        font_->face = nullptr;
        fontError_ = "cannot read the font '" + fontPath + "'";
    }
}

// Defined here because unique_ptr needs the complete FontFace to delete it.
ChartCanvas::~ChartCanvas() = default;

// Coverage times the colour's alpha is the weight of the new colour: white at alpha 0.5 and
// coverage 0.5 over black weighs 0.25 and stores 64. Pixels outside the image are ignored, so
// callers may pass any position.
void ChartCanvas::Blend(int x, int y, const engine::Color& c, float coverage) {
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return;
    const float a = std::clamp(coverage, 0.0f, 1.0f) * c.a;
    if (a <= 0.0f) return;
    uint8_t* p = &image_.pixels[(static_cast<size_t>(y) * image_.width + x) * 4];
    const float src[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i) {
        const float dst = p[i] / 255.0f;
        // Adding 0.5 before the cast rounds to the nearest byte instead of cutting down.
        p[i] =
            static_cast<uint8_t>(std::clamp(dst + (src[i] - dst) * a, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
    // Alpha only grows towards opaque: a weight of 0.5 over alpha 0.5 gives about 0.75.
    const float dstA = p[3] / 255.0f;
    p[3] = static_cast<uint8_t>(std::clamp(dstA + (1.0f - dstA) * a, 0.0f, 1.0f) * 255.0f + 0.5f);
}

void ChartCanvas::VerticalGradient(const engine::Color& top, const engine::Color& bottom) {
    for (int y = 0; y < image_.height; ++y) {
        // Runs from 0 in the top row to 1 in the last; an image one row high takes the top colour
        // and avoids dividing by zero.
        const float t = image_.height > 1 ? static_cast<float>(y) / (image_.height - 1) : 0.0f;
        const engine::Color c = engine::Lerp(top, bottom, t);
        for (int x = 0; x < image_.width; ++x) image_.Set(x, y, {c.r, c.g, c.b, 1.0f});
    }
}

// Needs x0 <= x1 and y0 <= y1, since the radius is clamped between 0 and half the shorter side.
void ChartCanvas::RoundRect(float x0, float y0, float x1, float y1, float radius,
                            const engine::Color& c) {
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    const float hx = (x1 - x0) * 0.5f, hy = (y1 - y0) * 0.5f;
    const float r = std::clamp(radius, 0.0f, std::min(hx, hy));
    const int xs = std::max(0, static_cast<int>(std::floor(x0)));
    const int xe = std::min(image_.width - 1, static_cast<int>(std::ceil(x1)));
    const int ys = std::max(0, static_cast<int>(std::floor(y0)));
    const int ye = std::min(image_.height - 1, static_cast<int>(std::ceil(y1)));
    for (int y = ys; y <= ye; ++y) {
        for (int x = xs; x <= xe; ++x) {
            // Measured from the pixel's centre to the rectangle shrunk by r on each side; both
            // values are negative within it.
            const float qx = std::abs(x + 0.5f - cx) - (hx - r);
            const float qy = std::abs(y + 0.5f - cy) - (hy - r);
            const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
            const float d = outside + std::min(std::max(qx, qy), 0.0f) - r;
            // d is the signed distance to the edge, negative inside. A centre right on the edge
            // gets half coverage, and one half a pixel inside gets full, which smooths the
            // outline.
            Blend(x, y, c, 0.5f - d);
        }
    }
}

// Colours by distance to the nearest point of the segment, which gives the line round ends
// reaching half its width past a and b. The extra pixel in the bounds leaves room for the soft
// edge.
void ChartCanvas::Line(engine::Vec2 a, engine::Vec2 b, float width, const engine::Color& c) {
    const float half = width * 0.5f;
    const int xs = std::max(0, static_cast<int>(std::floor(std::min(a.x, b.x) - half - 1)));
    const int xe =
        std::min(image_.width - 1, static_cast<int>(std::ceil(std::max(a.x, b.x) + half + 1)));
    const int ys = std::max(0, static_cast<int>(std::floor(std::min(a.y, b.y) - half - 1)));
    const int ye =
        std::min(image_.height - 1, static_cast<int>(std::ceil(std::max(a.y, b.y) + half + 1)));
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    for (int y = ys; y <= ye; ++y) {
        for (int x = xs; x <= xe; ++x) {
            const float px = x + 0.5f - a.x, py = y + 0.5f - a.y;
            // t is the nearest point's place along the segment, held between its ends. When a and
            // b coincide it is 0, and a round dot is drawn.
            const float t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0f, 1.0f) : 0;
            const float d = std::hypot(px - t * dx, py - t * dy) - half;
            Blend(x, y, c, 0.5f - d);
        }
    }
}

void ChartCanvas::DashedLine(engine::Vec2 a, engine::Vec2 b, float width, float dash,
                             const engine::Color& c) {
    const float length = std::hypot(b.x - a.x, b.y - a.y);
    // A dash of zero or less would keep the loop below from ever reaching the end.
    if (length <= 0.0f || dash <= 0.0f) return;
    const engine::Vec2 step{(b.x - a.x) / length, (b.y - a.y) / length};
    // Dashes and gaps are equally long, and the last dash is cut at b: length 25 with dash 10
    // draws 0 to 10 and 20 to 25. The round ends of Line eat into the gaps.
    for (float s = 0.0f; s < length; s += 2.0f * dash) {
        const float e = std::min(length, s + dash);
        Line({a.x + step.x * s, a.y + step.y * s}, {a.x + step.x * e, a.y + step.y * e}, width, c);
    }
}

// With the radius equal to both half sides, the rounded rectangle becomes a circle.
void ChartCanvas::Disc(engine::Vec2 centre, float radius, const engine::Color& c) {
    RoundRect(centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius, radius,
              c);
}

// Sums the glyph advances, which FreeType gives in 64ths of a pixel, without kerning. The size is
// rounded to whole pixels and stays set on the face. A character that fails to load adds no width.
float ChartCanvas::TextWidth(std::string_view ascii, float size) {
    if (!font_->face) return 0.0f;
    FT_Set_Pixel_Sizes(font_->face, 0, static_cast<FT_UInt>(std::lround(size)));
    float width = 0.0f;
    for (char ch : ascii) {
        if (FT_Load_Char(font_->face, static_cast<unsigned char>(ch), FT_LOAD_DEFAULT) != 0)
            continue;
        width += static_cast<float>(font_->face->glyph->advance.x) / 64.0f;
    }
    return width;
}

void ChartCanvas::Text(std::string_view ascii, float x, float baseline, float size,
                       const engine::Color& c, Align align, float outline,
                       const engine::Color& outlineColor) {
    if (!font_->face || ascii.empty()) return;
    // This call also sets the pixel size that the glyph loading below depends on.
    const float width = TextWidth(ascii, size);
    if (align == Align::Centre) x -= width * 0.5f;
    if (align == Align::Right) x -= width;
    // The label's coverage is gathered in a box of its own, so that its outline is the fill
    // grown by the outline width, blended once under it.
    const int pad = static_cast<int>(std::ceil(outline)) + 2;
    const int boxX = static_cast<int>(std::floor(x)) - pad;
    // The box starts 1.1 sizes above the baseline and is 1.5 sizes high, leaving about 0.4 below
    // for descenders, plus the padding. Glyph pixels beyond it are dropped.
    const int boxY = static_cast<int>(std::floor(baseline - size * 1.1f)) - pad;
    const int boxW = static_cast<int>(std::ceil(width)) + 2 * pad + 2;
    const int boxH = static_cast<int>(std::ceil(size * 1.5f)) + 2 * pad;
    std::vector<float> fill(static_cast<size_t>(boxW) * boxH, 0.0f);
    float pen = x;
    for (char ch : ascii) {
        if (FT_Load_Char(font_->face, static_cast<unsigned char>(ch), FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot g = font_->face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        const int left = static_cast<int>(std::lround(pen)) + g->bitmap_left - boxX;
        // bitmap_top counts upwards from the baseline while image rows run downwards, hence the
        // subtraction.
        const int top = static_cast<int>(std::lround(baseline)) - g->bitmap_top - boxY;
        for (unsigned row = 0; row < bm.rows; ++row) {
            for (unsigned col = 0; col < bm.width; ++col) {
                const int bx = left + static_cast<int>(col), by = top + static_cast<int>(row);
                if (bx < 0 || by < 0 || bx >= boxW || by >= boxH) continue;
                // Rows in the glyph buffer lie pitch bytes apart, which may be more than its
                // width.
                const float v = bm.buffer[row * static_cast<unsigned>(bm.pitch) + col] / 255.0f;
                float& cell = fill[static_cast<size_t>(by) * boxW + bx];
                // Where neighbouring glyphs overlap the stronger coverage stays; a sum could pass
                // 1.
                cell = std::max(cell, v);
            }
        }
        // The pen keeps its fraction and only the drawing position is rounded, so rounding errors
        // do not add up along the label.
        pen += static_cast<float>(g->advance.x) / 64.0f;
    }
    if (outline > 0.0f) {
        const int r = static_cast<int>(std::ceil(outline));
        std::vector<float> grown(fill.size(), 0.0f);
        for (int by = 0; by < boxH; ++by) {
            for (int bx = 0; bx < boxW; ++bx) {
                float best = 0.0f;
                for (int oy = -r; oy <= r && best < 1.0f; ++oy) {
                    for (int ox = -r; ox <= r; ++ox) {
                        // Weight of a neighbour by its distance: with an outline of 2, one at
                        // distance 1 counts fully, one at 2 counts half, and from 2.5 on none do.
                        const float reach = outline + 0.5f - std::hypot(float(ox), float(oy));
                        const int sx = bx + ox, sy = by + oy;
                        if (reach <= 0.0f || sx < 0 || sy < 0 || sx >= boxW || sy >= boxH) continue;
                        best = std::max(best, fill[static_cast<size_t>(sy) * boxW + sx] *
                                                  std::min(reach, 1.0f));
                    }
                }
                grown[static_cast<size_t>(by) * boxW + bx] = best;
            }
        }
        // The outline also covers the area under the letters, so the soft edges of the fill blend
        // into its colour and not the background.
        for (int by = 0; by < boxH; ++by)
            for (int bx = 0; bx < boxW; ++bx)
                Blend(boxX + bx, boxY + by, outlineColor,
                      grown[static_cast<size_t>(by) * boxW + bx]);
    }
    for (int by = 0; by < boxH; ++by)
        for (int bx = 0; bx < boxW; ++bx)
            Blend(boxX + bx, boxY + by, c, fill[static_cast<size_t>(by) * boxW + bx]);
}

}  // namespace fanus::app
