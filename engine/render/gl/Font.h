#pragma once
// A FreeType font rasterised on demand into a one-channel atlas of signed distances (0.5 on the
// outline, more inside), so that text of any size is drawn sharp and outlined from the glyphs of
// one base size. The atlas also holds a solid texel and a distance disc for round shapes. Needs no
// GL: the renderer uploads the atlas when dirty.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

namespace engine::gl {

struct Glyph {
    // Atlas rectangle in pixels (top-left origin) and the bitmap's placement at the base size,
    // the distance margin of kSpread pixels on every side included.
    int atlasX = 0, atlasY = 0, width = 0, height = 0;
    float bearingX = 0, bearingY = 0, advance = 0;
};

// One glyph quad of laid-out text: screen-space corners (y up) and atlas UVs.
struct GlyphQuad {
    Vec2 min, max;
    Vec2 uvMin, uvMax;
};

class Font {
public:
    static constexpr int kBaseSize = 48;
    static constexpr int kAtlasSize = 1024;
    // Base-size pixels of distance the atlas holds on either side of an outline: the widest
    // text outline is kSpread / kBaseSize of the font size.
    static constexpr int kSpread = 10;
    // Radius in texels of the distance disc, which the atlas holds at discUv.
    static constexpr int kDiscRadius = 32;
    // Atlas values run from 0 (kSpread or more outside) to 1 (kSpread or more inside).
    static constexpr float kDistanceScale = 0.5f / kSpread;
    static constexpr int kDiscBlock = 2 * (kDiscRadius + kSpread + 1);

    // Null, with the reason in error, when the file cannot be read as a font.
    static std::unique_ptr<Font> Load(const std::string& path, std::string* error);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Lays text out in rect (y up) at fontSize pixels per line, lines split at '\n', into quads
    // (cleared first; its storage is reused).
    void Layout(std::string_view utf8, const Rect& rect, float fontSize, TextAnchor anchor,
                std::vector<GlyphQuad>& quads);
    // Width of the widest line and the height of all lines at fontSize.
    Vec2 Measure(std::string_view utf8, float fontSize);
    float LineHeight(float fontSize) const { return fontSize * lineHeight_ / kBaseSize; }

    // The disc's square in the atlas: its corners lie kDiscRadius texels from the centre along
    // each axis, so the outline meets the middle of every side.
    Rect discUv() const { return discUv_; }

    const std::vector<uint8_t>& atlas() const { return atlas_; }
    // An atlas of only the solid texel and the disc, whose square goes to discUv: what shapes are
    // drawn with when there is no font.
    static std::vector<uint8_t> ShapesAtlas(Rect* discUv);
    bool atlasDirty() const { return dirty_; }
    void MarkUploaded() { dirty_ = false; }

private:
    Font() = default;
    const Glyph* GetGlyph(uint32_t codepoint);
    // Writes the distances of a coverage bitmap, with its margin, at an atlas position.
    void ToDistances(const uint8_t* coverage, int pitch, int w, int h, int atlasX, int atlasY);
    // The atlas byte of a distance in pixels, positive outside.
    static uint8_t DistanceByte(float outside);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    std::vector<uint8_t> atlas_;
    int penX_ = 1, penY_ = 1, rowHeight_ = 0;
    float ascender_ = 0, lineHeight_ = 0;
    Rect discUv_;
    bool dirty_ = true;
    bool full_ = false;
};

// Decodes UTF-8; malformed bytes come out as U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view s);
// The code point at byte i (< s.size()) of UTF-8 text, moving i past it; U+FFFD for a malformed
// byte, which is skipped alone.
uint32_t NextCodepoint(std::string_view s, size_t& i);

}  // namespace engine::gl
