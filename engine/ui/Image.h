#pragma once
// A coloured rectangle, optionally filled only in part (a progress bar). Drawing reads the fill
// through FillFraction(), which keeps it in [0, 1].
#include <string>

#include "engine/data/FieldTraits.h"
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

    float FillFraction() const;
};

}  // namespace engine
