// The text layout cache: glyphs are laid out again only when what decides them changed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/gl/Font.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/TextLayoutCache.h"

namespace engine::gl {
namespace {

// Order counts: quad i is compared with quad i. The size check comes first so that b[i] stays in
// range.
bool SameQuads(const std::vector<GlyphQuad>& a, const std::vector<GlyphQuad>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].min != b[i].min || a[i].max != b[i].max || a[i].uvMin != b[i].uvMin ||
            a[i].uvMax != b[i].uvMax)
            return false;
    }
    return true;
}

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        font = Font::Load(GlRenderer::kDefaultFont, &error);
        ASSERT_NE(font, nullptr) << error;
    }
    std::unique_ptr<Font> font;
    TextLayoutCache cache;
};

TEST_F(TextLayoutTest, TextIsLaidOutAgainOnlyWhenItsInputsChange) {
    struct Input {
        std::string text;
        Rect rect;
        float size;
        TextAnchor anchor;
    };
    // The rows below reuse parts of this input, so that a row differs from the one before it only
    // in what its name says.
    const Input base{"$ 1250", {10, 20, 200, 50}, 36, TextAnchor::MiddleCenter};
    struct Case {
        const char* name;
        Input input;
        bool relaid;
    };
    // The order of the rows matters, as each is checked against the layout the row before it left
    // under the same key. "back to the first" is therefore laid out again although its text was
    // seen earlier: the longer text has replaced it.
    const Case cases[] = {
        {"the same again", base, false},
        {"new text", {"$ 1260", base.rect, base.size, base.anchor}, true},
        {"the same new text", {"$ 1260", base.rect, base.size, base.anchor}, false},
        {"a longer text",
         {"$ 1260 and more, far past any short string", base.rect, 36, base.anchor},
         true},
        {"back to the first", base, true},
        {"another size", {base.text, base.rect, 30, base.anchor}, true},
        {"another alignment", {base.text, base.rect, 30, TextAnchor::UpperLeft}, true},
        {"a moved rectangle", {base.text, {11, 20, 200, 50}, 30, TextAnchor::UpperLeft}, true},
    };
    // The address is what tells one drawer from another, not the value; the next test uses two
    // keys that both hold 0.
    const int key = 0;
    // Fills the cache, so that the first row finds its layout there and adds 0 to layoutCount.
    cache.Get(&key, *font, base.text, base.rect, base.size, base.anchor);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Input& in = c.input;
        const uint64_t before = cache.layoutCount();
        const auto& got = cache.Get(&key, *font, in.text, in.rect, in.size, in.anchor);
        EXPECT_EQ(cache.layoutCount() - before, c.relaid ? 1u : 0u);
        // The counter alone would not show stale glyphs, so the result is also compared with a
        // layout made without the cache.
        std::vector<GlyphQuad> fresh;
        font->Layout(in.text, in.rect, in.size, in.anchor, fresh);
        EXPECT_FALSE(fresh.empty());
        EXPECT_TRUE(SameQuads(got, fresh));
    }
}

TEST_F(TextLayoutTest, EachDrawerKeepsItsOwnLayoutUntilItStopsDrawing) {
    const int a = 0, b = 0;
    const Rect r{0, 0, 100, 40};
    cache.Get(&a, *font, "A", r, 20, TextAnchor::UpperLeft);
    cache.Get(&b, *font, "B", r, 20, TextAnchor::UpperLeft);
    // Only a is asked for in these frames. The count stays at 2, one layout for each first Get, so
    // a's entry outlives the keep time by being used.
    for (uint64_t f = 0; f < 3 * TextLayoutCache::kKeepFrames; ++f) {
        cache.Get(&a, *font, "A", r, 20, TextAnchor::UpperLeft);
        cache.EndFrame();
    }
    EXPECT_EQ(cache.layoutCount(), 2u);
    EXPECT_EQ(cache.size(), 1u);  // b was not drawn for long, and is gone
}

TEST_F(TextLayoutTest, LinesAndMalformedBytesLayOutAsTheDecodedText) {
    // Each line is centred on its own; a stray byte draws as the replacement glyph.
    std::vector<GlyphQuad> two, one;
    font->Layout("II\nIIII", {0, 0, 200, 200}, 40, TextAnchor::MiddleCenter, two);
    // Two glyphs and four, with none for the newline: quads 0 and 1 are the first line, 2 to 5 the
    // second.
    ASSERT_EQ(two.size(), 6u);
    EXPECT_NEAR((two[0].min.x + two[1].max.x) * 0.5f, (two[2].min.x + two[5].max.x) * 0.5f, 0.5f);
    EXPECT_LT(two[2].min.x, two[0].min.x);
    EXPECT_GT(two[0].min.y, two[2].max.y);  // the first line lies above the second
    // 0xC3 opens a two-byte UTF-8 sequence, but the newline after it cannot continue one. The
    // newline must survive as a line break, which leaves three quads: I, the replacement and I.
    font->Layout("I\xC3\nI", {0, 0, 200, 200}, 40, TextAnchor::UpperLeft, one);
    EXPECT_EQ(one.size(), 3u);
    EXPECT_EQ(DecodeUtf8("I\xC3\nI"), (std::vector<uint32_t>{'I', 0xFFFD, '\n', 'I'}));
}

}  // namespace
}  // namespace engine::gl
