/*
 * Loads a font with FreeType and lays out text as quads over a single atlas of signed distances,
 * which also holds a solid texel and a disc. Glyphs are rasterised at kBaseSize when first asked
 * for, turned into distances, packed into rows and cached; any other size is reached by scaling.
 * Measure and Layout both go through GetGlyph, so even measuring can change the atlas. Decoding,
 * line splitting and glyph lookup are shared by the two, which keeps measured and drawn text in
 * agreement.
 */
#include "engine/render/gl/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace engine::gl {

struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Impl() {
        // The face goes first because closing the library also destroys its faces. The null checks
        // cover a Load that stopped halfway.
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// Decodes the code point at s[i] and moves i past it; i must be below s.size(). The lead byte
// gives the number of continuation bytes, each adding six bits: C3 A9 gives 3, then (3 << 6) |
// 0x29 = 0xE9.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t extra = 0;
    uint32_t cp = c;
    if (c < 0x80) {
        extra = 0;
    } else if ((c >> 5) == 0x6) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c >> 4) == 0xE) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c >> 3) == 0x1E) {
        extra = 3;
        cp = c & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    // The whole sequence must fit in the text before its bytes are read.
    bool ok = i + extra < s.size();
    for (size_t k = 1; ok && k <= extra; ++k) {
        const auto d = static_cast<unsigned char>(s[i + k]);
        ok = (d >> 6) == 0x2;
        cp = (cp << 6) | (d & 0x3F);
    }
    if (!ok) {
        // A broken sequence costs one byte and yields the replacement character, so decoding
        // always advances and can pick up again at the next valid lead byte.
        ++i;
        return 0xFFFD;
    }
    i += extra + 1;
    return cp;
}

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) out.push_back(NextCodepoint(s, i));
    return out;
}

std::unique_ptr<Font> Font::Load(const std::string& path, std::string* error) {
    std::unique_ptr<Font> f(new Font());
    f->impl_ = std::make_unique<Impl>();
    if (FT_Init_FreeType(&f->impl_->library) != 0) {
        if (error) *error = "cannot start FreeType";
        return nullptr;
    }
    if (FT_New_Face(f->impl_->library, path.c_str(), 0, &f->impl_->face) != 0) {
        if (error) *error = "cannot read the font '" + path + "'";
        return nullptr;
    }
    // A width of 0 means the same as the height. Every metric stored from here on is in pixels at
    // kBaseSize.
    FT_Set_Pixel_Sizes(f->impl_->face, 0, kBaseSize);
    const FT_Size_Metrics& m = f->impl_->face->size->metrics;
    // FreeType gives these in 64ths of a pixel: 1216 is 19 pixels.
    f->ascender_ = static_cast<float>(m.ascender) / 64.0f;
    f->lineHeight_ = static_cast<float>(m.height) / 64.0f;
    f->atlas_ = ShapesAtlas(&f->discUv_);
    // Glyphs go right of the shapes.
    f->penX_ = 2 + kDiscBlock;
    // The first row shares its height with the disc's block, so the first wrap to a new row lands
    // below the disc.
    f->penY_ = 1;
    f->rowHeight_ = kDiscBlock;
    return f;
}

std::vector<uint8_t> Font::ShapesAtlas(Rect* discUv) {
    std::vector<uint8_t> atlas(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
    // A solid texel at (0, 0) for untextured quads drawn with the same shader.
    atlas[0] = 255;
    // The disc's block, with room for the distances to fade out, right of the solid texel.
    const float centre = 1.0f + kDiscBlock * 0.5f;
    for (int y = 0; y < kDiscBlock; ++y) {
        for (int x = 0; x < kDiscBlock; ++x) {
            // Distances are taken from pixel centres, hence the 0.5; the leading 1 is the block's
            // offset in the atlas.
            const float dx = 1.0f + static_cast<float>(x) + 0.5f - centre;
            const float dy = 1.0f + static_cast<float>(y) + 0.5f - centre;
            const float outside = std::sqrt(dx * dx + dy * dy) - kDiscRadius;
            atlas[static_cast<size_t>(1 + y) * kAtlasSize + 1 + x] = DistanceByte(outside);
        }
    }
    const float inv = 1.0f / kAtlasSize;
    // The rectangle covers just the disc's bounding square, without the margin where the distances
    // fade out.
    if (discUv != nullptr) {
        *discUv = {(centre - kDiscRadius) * inv, (centre - kDiscRadius) * inv,
                   2.0f * kDiscRadius * inv, 2.0f * kDiscRadius * inv};
    }
    return atlas;
}

// Maps a distance in pixels, negative inside the shape, to a byte: the outline itself gives 0.5 *
// 255, rounded to 128, with higher values inside. Distances beyond the range clamp to 0 or 255.
uint8_t Font::DistanceByte(float outside) {
    const float v = std::clamp(0.5f - outside * kDistanceScale, 0.0f, 1.0f);
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}

namespace {

constexpr float kFar = 1e20f;

// Squared distance along one line of n samples to the nearest sample where f is 0 (f is kFar
// elsewhere): the lower envelope of parabolas. v and z are scratch of n and n + 1.
void DistanceLine(const float* f, float* d, int n, int* v, float* z) {
    // Where the parabolas rooted at samples q and p meet. With f 0 at both 0 and 4 that is 16 / 8
    // = 2, halfway. Callers pass q > p, so the divisor is never 0.
    auto cross = [&](int q, int p) {
        const auto fq = static_cast<float>(q), fp = static_cast<float>(p);
        return ((f[q] + fq * fq) - (f[p] + fp * fp)) / (2.0f * fq - 2.0f * fp);
    };
    // v[0..k] are the samples whose parabolas form the envelope so far, and parabola v[i] is the
    // lowest from z[i] to z[i + 1].
    int k = 0;
    v[0] = 0;
    z[0] = -kFar;
    z[1] = kFar;
    for (int q = 1; q < n; ++q) {
        // If the new parabola takes over before the last one's range begins, the last one is
        // nowhere lowest and is popped.
        float s = cross(q, v[k]);
        while (k > 0 && s <= z[k]) s = cross(q, v[--k]);
        v[++k] = q;
        z[k] = s;
        z[k + 1] = kFar;
    }
    // q only rises, so k never has to go back. For f = {kFar, 0, kFar} the result is {1, 0, 1}.
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < static_cast<float>(q)) ++k;
        const auto dq = static_cast<float>(q - v[k]);
        d[q] = dq * dq + f[v[k]];
    }
}

// Squared distance of every pixel of a w x h grid to the nearest pixel marked in `near`.
std::vector<float> DistanceField(const std::vector<bool>& near, int w, int h) {
    std::vector<float> grid(near.size());
    for (size_t i = 0; i < near.size(); ++i) grid[i] = near[i] ? 0.0f : kFar;
    // Sized for the longer side, so one set of buffers serves both columns and rows.
    const int n = std::max(w, h);
    std::vector<float> f(n), d(n), z(n + 1);
    std::vector<int> v(n);
    // Columns first, then rows over their results, gives the exact squared distance: for a pixel 3
    // across and 4 down, the column pass leaves 16 and the row pass makes it 9 + 16 = 25.
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) f[y] = grid[static_cast<size_t>(y) * w + x];
        DistanceLine(f.data(), d.data(), h, v.data(), z.data());
        for (int y = 0; y < h; ++y) grid[static_cast<size_t>(y) * w + x] = d[y];
    }
    for (int y = 0; y < h; ++y) {
        float* row = &grid[static_cast<size_t>(y) * w];
        // The row is also the output, and DistanceLine still reads its input while writing, so it
        // works from a copy.
        std::copy(row, row + w, f.begin());
        DistanceLine(f.data(), row, w, v.data(), z.data());
    }
    return grid;
}

}  // namespace

// Writes a block of w + 2 * kSpread by h + 2 * kSpread bytes with its top left at (atlasX,
// atlasY). Nothing is checked here; the caller must have made sure the block fits.
void Font::ToDistances(const uint8_t* coverage, int pitch, int w, int h, int atlasX, int atlasY) {
    // The glyph with a margin of kSpread pixels on every side; a pixel is inside from half
    // coverage. The edge pixels take their distance from the coverage itself, which keeps the
    // outline where the rasteriser put it.
    const int pw = w + 2 * kSpread, ph = h + 2 * kSpread;
    std::vector<float> cover(static_cast<size_t>(pw) * ph, 0.0f);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Source rows are pitch bytes apart, which can be more than w.
            cover[static_cast<size_t>(y + kSpread) * pw + x + kSpread] =
                coverage[static_cast<ptrdiff_t>(y) * pitch + x] / 255.0f;
        }
    }
    std::vector<bool> inside(cover.size());
    std::vector<bool> outside(cover.size());
    for (size_t i = 0; i < cover.size(); ++i) {
        inside[i] = cover[i] >= 0.5f;
        outside[i] = !inside[i];
    }
    const std::vector<float> toInside = DistanceField(inside, pw, ph);
    const std::vector<float> toOutside = DistanceField(outside, pw, ph);
    for (int y = 0; y < ph; ++y) {
        for (int x = 0; x < pw; ++x) {
            const size_t i = static_cast<size_t>(y) * pw + x;
            // Distances run between pixel centres, while the outline lies between an inside pixel
            // and an outside one, hence the half pixel: direct neighbours get -0.5 and 0.5. If no
            // pixel reaches half coverage, toInside is huge and the byte clamps to 0.
            float out = inside[i] ? 0.5f - std::sqrt(toOutside[i]) : std::sqrt(toInside[i]) - 0.5f;
            // Coverage 0.75 puts the centre a quarter of a pixel inside, so out is -0.25.
            if (cover[i] > 0.0f && cover[i] < 1.0f) out = 0.5f - cover[i];
            atlas_[static_cast<size_t>(atlasY + y) * kAtlasSize + atlasX + x] = DistanceByte(out);
        }
    }
}

// Defined here because destroying impl_ needs the full definition of Impl.
Font::~Font() = default;

const Glyph* Font::GetGlyph(uint32_t codepoint) {
    if (auto it = glyphs_.find(codepoint); it != glyphs_.end()) return &it->second;
    FT_Face face = impl_->face;
    FT_UInt index = FT_Get_Char_Index(face, codepoint);
    // A character the font lacks is shown as '?'. Excluding '?' itself ends the recursion when the
    // font lacks that too, and glyph 0, the font's missing-glyph shape, is loaded instead.
    if (index == 0 && codepoint != '?') return GetGlyph('?');
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) return nullptr;
    const FT_GlyphSlot g = face->glyph;
    Glyph out;
    const int bitmapW = static_cast<int>(g->bitmap.width);
    const int bitmapH = static_cast<int>(g->bitmap.rows);
    out.advance = static_cast<float>(g->advance.x) / 64.0f;
    // A glyph without a bitmap, such as a space, takes no atlas room and just advances the pen.
    if (bitmapW > 0 && bitmapH > 0) {
        out.width = bitmapW + 2 * kSpread;
        out.height = bitmapH + 2 * kSpread;
        // The bearings move out by the margin that ToDistances adds, so the outline stays where
        // FreeType placed it.
        out.bearingX = static_cast<float>(g->bitmap_left - kSpread);
        out.bearingY = static_cast<float>(g->bitmap_top + kSpread);
        // Rows fill from left to right. A glyph that would cross the right edge starts a new row
        // below the tallest one of the current row, with a pixel between neighbours.
        if (penX_ + out.width + 1 > kAtlasSize) {
            penX_ = 1;
            penY_ += rowHeight_ + 1;
            rowHeight_ = 0;
        }
        if (penY_ + out.height + 1 > kAtlasSize) {
            // The atlas is full: the glyph keeps its advance but is not drawn.
            out.width = out.height = 0;
            full_ = true;
        } else {
            ToDistances(g->bitmap.buffer, g->bitmap.pitch, bitmapW, bitmapH, penX_, penY_);
            out.atlasX = penX_;
            out.atlasY = penY_;
            penX_ += out.width + 1;
            rowHeight_ = std::max(rowHeight_, out.height);
            dirty_ = true;
        }
    }
    return &glyphs_.emplace(codepoint, out).first->second;
}

namespace {

// Calls f(line) for every line of text, split at '\n'. No byte of a multi-byte sequence is a
// '\n', so splitting the bytes first decodes to the same code points as decoding the whole.
template <class F>
void ForEachLine(std::string_view utf8, F&& f) {
    size_t start = 0;
    for (;;) {
        const size_t end = utf8.find('\n', start);
        f(utf8.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return;
        start = end + 1;
    }
}

// Calls f(codepoint) for every code point of a line; carriage returns are dropped.
template <class F>
void ForEachCodepoint(std::string_view line, F&& f) {
    for (size_t i = 0; i < line.size();) {
        const uint32_t cp = NextCodepoint(line, i);
        if (cp != '\r') f(cp);
    }
}

// Matches the number of calls ForEachLine makes: one for empty text and two for "a\n", whose last
// line is empty.
size_t LineCount(std::string_view utf8) {
    return static_cast<size_t>(std::count(utf8.begin(), utf8.end(), '\n')) + 1;
}

}  // namespace

Vec2 Font::Measure(std::string_view utf8, float fontSize) {
    const float scale = fontSize / kBaseSize;
    float widest = 0;
    ForEachLine(utf8, [&](std::string_view line) {
        float w = 0;
        ForEachCodepoint(line, [&](uint32_t cp) {
            // Advances are summed at the base size and scaled once per line.
            if (const Glyph* g = GetGlyph(cp)) w += g->advance;
        });
        widest = std::max(widest, w * scale);
    });
    return {widest, LineHeight(fontSize) * static_cast<float>(LineCount(utf8))};
}

void Font::Layout(std::string_view utf8, const Rect& rect, float fontSize, TextAnchor anchor,
                  std::vector<GlyphQuad>& quads) {
    // Cleared before the size check, so a font size of 0 or less leaves no quads from an earlier
    // call.
    quads.clear();
    if (fontSize <= 0) return;
    const float scale = fontSize / kBaseSize;
    const float lineH = LineHeight(fontSize);
    const float blockH = lineH * static_cast<float>(LineCount(utf8));
    // Relies on the anchors being numbered row by row: 5 gives column 2 and row 1, the right of
    // the middle row.
    const int a = static_cast<int>(anchor);
    const int column = a % 3;  // 0 left, 1 centre, 2 right
    const int row = a / 3;     // 0 upper, 1 middle, 2 lower
    // y grows upwards and top is the upper edge of the text block. Centring a block of 40 in a
    // rectangle of 100 at y = 0 gives 70, so the text spans 30 to 70.
    float top = row == 0   ? rect.yMax()
                : row == 1 ? rect.y + (rect.height + blockH) * 0.5f
                           : rect.y + blockH;
    const float inv = 1.0f / kAtlasSize;
    ForEachLine(utf8, [&](std::string_view line) {
        // The line is measured first, since centred and right-aligned lines need their width
        // before the first glyph is placed.
        float width = 0;
        ForEachCodepoint(line, [&](uint32_t cp) {
            if (const Glyph* g = GetGlyph(cp)) width += g->advance * scale;
        });
        float x = column == 0   ? rect.x
                  : column == 1 ? rect.x + (rect.width - width) * 0.5f
                                : rect.xMax() - width;
        const float baseline = top - ascender_ * scale;
        ForEachCodepoint(line, [&](uint32_t cp) {
            const Glyph* g = GetGlyph(cp);
            // Leaves the lambda for this code point only; the rest of the line is still laid out.
            if (g == nullptr) return;
            if (g->width > 0) {
                GlyphQuad q;
                q.min = {x + g->bearingX * scale,
                         baseline + (g->bearingY - static_cast<float>(g->height)) * scale};
                q.max = {q.min.x + static_cast<float>(g->width) * scale,
                         baseline + g->bearingY * scale};
                // Atlas rows run downwards while y runs upwards, so the quad's lower corner takes
                // the glyph's last row.
                q.uvMin = {static_cast<float>(g->atlasX) * inv,
                           static_cast<float>(g->atlasY + g->height) * inv};
                q.uvMax = {static_cast<float>(g->atlasX + g->width) * inv,
                           static_cast<float>(g->atlasY) * inv};
                quads.push_back(q);
            }
            // Applies to undrawn glyphs too, so spaces and glyphs that found no atlas room keep
            // their place in the line.
            x += g->advance * scale;
        });
        top -= lineH;
    });
}

}  // namespace engine::gl
