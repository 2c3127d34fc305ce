#include "engine/render/gl/TextLayoutCache.h"

namespace engine::gl {

const std::vector<GlyphQuad>& TextLayoutCache::Get(const void* key, Font& font,
                                                   std::string_view text, const Rect& rect,
                                                   float fontSize, TextAnchor anchor) {
    Entry& e = entries_[key];
    e.usedFrame = frame_;
    // A key seen before with the same text reuses its glyphs: their atlas places never move.
    if (e.font == &font && e.fontSize == fontSize && e.anchor == anchor && e.rect == rect &&
        e.text == text)
        return e.quads;
    e.font = &font;
    e.text.assign(text);
    e.rect = rect;
    e.fontSize = fontSize;
    e.anchor = anchor;
    font.Layout(text, rect, fontSize, anchor, e.quads);
    ++layoutCount_;
    return e.quads;
}

void TextLayoutCache::EndFrame() {
    ++frame_;
    // A sweep every kKeepFrames frames drops what has not been drawn since the previous one.
    if (frame_ % kKeepFrames != 0) return;
    std::erase_if(entries_,
                  [this](const auto& kv) { return frame_ - kv.second.usedFrame > kKeepFrames; });
}

}  // namespace engine::gl
