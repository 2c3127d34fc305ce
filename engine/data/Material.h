#pragma once
// The look of a surface: base colour, whether it is drawn transparent (by the colour's alpha) and
// its emission colour. Inline in files, or named by path.
#include "engine/data/Reflect.h"

namespace engine {

struct Material {
    Color color = Color::White();
    bool transparent = false;
    Color emission = Color::Black();
    bool operator==(const Material&) const = default;
    static void Reflect(RecordReflector<Material>& r);
};

template <>
struct FieldTraits<Material> {
    static Json Write(const Material& v, const WriteContext& w);
    static void Read(Material& v, const Json& j, ReadContext& c);
    static void Remap(Material&, const Remapper&) {}
};

}  // namespace engine
