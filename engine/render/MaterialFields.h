#pragma once
// Materials in data files: inline {"color": ..., "emission": ..., "transparent": ...,
// "renderQueue": ...} or the path of a file, relative to the data folder, holding that form.
#include "engine/data/FieldTraits.h"
#include "engine/render/Material.h"

namespace engine {

template <>
struct FieldTraits<Material> {
    static Json Write(const Material& v, const WriteContext& w);
    static void Read(Material& v, const Json& j, ReadContext& c);
    static void Remap(Material&, const Remapper&) {}
};

}  // namespace engine
