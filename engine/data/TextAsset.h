#pragma once
// A text asset: the content of a file named by path relative to the data folder, or inline text
// ({"text": "..."}).
#include <string>

#include "engine/data/FieldTraitsFwd.h"

namespace engine {

struct TextAsset {
    std::string path;  // empty when given inline
    std::string text;
    bool operator==(const TextAsset&) const = default;
};

template <>
struct FieldTraits<TextAsset> {
    static Json Write(const TextAsset& v, const WriteContext& w);
    static void Read(TextAsset& v, const Json& j, ReadContext& c);
    static void Remap(TextAsset&, const Remapper&) {}
};

}  // namespace engine
