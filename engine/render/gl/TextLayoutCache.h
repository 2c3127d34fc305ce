#pragma once
// Text laid out once and kept between frames: a string is laid out again only when its text, font,
// size, alignment or rectangle changed. Entries are keyed by whoever draws the text (a label, a 3D
// text, an overlay line) and dropped once it has not been drawn for a while. Steady text costs a
// comparison a frame and allocates nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/gl/Font.h"
#include "engine/ui/Rect.h"

namespace engine::gl {

class TextLayoutCache {
public:
    // The glyph quads of text laid out in rect with font, in the units of rect (y up). The
    // reference holds until the next call with the same key or the next Sweep.
    const std::vector<GlyphQuad>& Get(const void* key, Font& font, std::string_view text,
                                      const Rect& rect, float fontSize, TextAnchor anchor);
    // Ends a frame: entries not asked for during the last kKeepFrames frames are dropped.
    void EndFrame();
    void Clear() { entries_.clear(); }

    // How many times text has been laid out: a cached string costs none.
    uint64_t layoutCount() const { return layoutCount_; }
    size_t size() const { return entries_.size(); }

    static constexpr uint64_t kKeepFrames = 120;

private:
    struct Entry {
        const Font* font = nullptr;
        std::string text;
        Rect rect;
        float fontSize = 0;
        TextAnchor anchor = TextAnchor::UpperLeft;
        std::vector<GlyphQuad> quads;
        uint64_t usedFrame = 0;
    };
    std::unordered_map<const void*, Entry> entries_;
    uint64_t frame_ = 0;
    uint64_t layoutCount_ = 0;
};

}  // namespace engine::gl
