#pragma once
// A coloured rectangle, optionally filled only in part (a progress bar), with rounded corners and
// a darker edge along its bottom (a button's thickness) when asked. Drawing reads the fill through
// FillFraction(), which keeps it in [0, 1].
#include <string>

#include "engine/data/EnumReflector.h"
#include "engine/ui/Graphic.h"

namespace engine {

template <class T>
class Reflector;

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
ENGINE_ENUM(ImageType, Simple, Filled)
ENGINE_ENUM(FillMethod, Horizontal, Vertical, Radial360)

class Image : public Graphic {
public:
    static void Reflect(Reflector<Image>& r);

    std::string sprite;  // an image asset path; empty draws a plain rectangle
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3
    // left.
    int fillOrigin = 0;
    float fillAmount = 1.0f;
    bool fillClockwise = true;
    // Corner radius in the rectangle's units; at half the shorter side the ends are round.
    float cornerRadius = 0.0f;
    // Height of the darker band along the bottom, inside the rectangle; the face sits on it and
    // sinks into it while a button on the image is held.
    float edgeHeight = 0.0f;
    // The band's colour as a multiple of the image's colour.
    float edgeShade = 0.7f;

    float FillFraction() const;
};

}  // namespace engine
