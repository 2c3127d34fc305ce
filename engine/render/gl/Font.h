#pragma once
// A FreeType font rasterised on demand into a one-channel glyph atlas; text of any size is drawn
// by scaling the glyphs of one base size. Needs no GL: the renderer uploads the atlas when dirty.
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
    // Atlas rectangle in pixels (top-left origin) and the bitmap's placement at the base size.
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

    const std::vector<uint8_t>& atlas() const { return atlas_; }
    bool atlasDirty() const { return dirty_; }
    void MarkUploaded() { dirty_ = false; }

private:
    Font() = default;
    const Glyph* GetGlyph(uint32_t codepoint);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    std::vector<uint8_t> atlas_;
    int penX_ = 1, penY_ = 1, rowHeight_ = 0;
    float ascender_ = 0, lineHeight_ = 0;
    bool dirty_ = true;
    bool full_ = false;
};

// Decodes UTF-8; malformed bytes come out as U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view s);
// The code point at byte i (< s.size()) of UTF-8 text, moving i past it; U+FFFD for a malformed
// byte, which is skipped alone.
uint32_t NextCodepoint(std::string_view s, size_t& i);

}  // namespace engine::gl
