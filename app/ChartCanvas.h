#pragma once
// A small anti-aliased painter on an RGBA image: the shapes and outlined labels a chart of the
// game's figures needs, in the game's flat style, with no window and no GPU.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/render/RgbaImage.h"

namespace fanus::app {

// Colours of the game's palette, from "#RRGGBB".
engine::Color Hex(std::string_view rgb, float alpha = 1.0f);

class ChartCanvas {
public:
    enum class Align { Left, Centre, Right };

    // A canvas of width x height; the font is loaded from fontPath (text is refused without it).
    ChartCanvas(int width, int height, const std::string& fontPath);
    ~ChartCanvas();
    ChartCanvas(const ChartCanvas&) = delete;
    ChartCanvas& operator=(const ChartCanvas&) = delete;

    // Empty when the font loaded; else why not.
    const std::string& fontError() const { return fontError_; }
    const engine::RgbaImage& image() const { return image_; }

    // Top colour at y = 0 to bottom colour at the last row.
    void VerticalGradient(const engine::Color& top, const engine::Color& bottom);
    // A filled rectangle with corners rounded by radius, x0 < x1 and y0 < y1 in pixels.
    void RoundRect(float x0, float y0, float x1, float y1, float radius, const engine::Color& c);
    // A stroke from a to b with round caps.
    void Line(engine::Vec2 a, engine::Vec2 b, float width, const engine::Color& c);
    // The same, drawn in dashes of dash pixels with gaps as long.
    void DashedLine(engine::Vec2 a, engine::Vec2 b, float width, float dash,
                    const engine::Color& c);
    void Disc(engine::Vec2 centre, float radius, const engine::Color& c);
    // A label whose baseline starts (Left), centres (Centre) or ends (Right) at x, at size pixels
    // per em, with an outline of outline pixels (none when 0).
    void Text(std::string_view ascii, float x, float baseline, float size, const engine::Color& c,
              Align align = Align::Left, float outline = 0.0f,
              const engine::Color& outlineColor = Hex("2B2B3A"));
    // The advance of a label at size.
    float TextWidth(std::string_view ascii, float size);

private:
    void Blend(int x, int y, const engine::Color& c, float coverage);

    engine::RgbaImage image_;
    struct FontFace;
    std::unique_ptr<FontFace> font_;
    std::string fontError_;
};

}  // namespace fanus::app
