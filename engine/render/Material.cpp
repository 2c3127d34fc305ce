/*
 * Looks up named properties in one map per value type and decides from the flag, keywords and
 * blend factors whether the surface blends. An absent number gives the caller's fallback and an
 * absent colour black; the main and emission colours bypass the map.
 */
#include "engine/render/Material.h"

namespace engine {

bool Material::IsTransparent() const {
    const bool blended = transparent || IsKeywordEnabled("_ALPHABLEND_ON") ||
                         IsKeywordEnabled("_ALPHAPREMULTIPLY_ON");
    if (!blended) return false;
    // Both factors must have been set: GetInt gives 0 for an absent one, so "_SrcBlend" 1 on its
    // own would otherwise count as overwrite.
    const bool overwrite = HasInt("_SrcBlend") && HasInt("_DstBlend") && GetInt("_SrcBlend") == 1 &&
                           GetInt("_DstBlend") == 0;
    return !overwrite;
}

int Material::GetInt(std::string_view property, int fallback) const {
    auto it = ints_.find(property);
    return it == ints_.end() ? fallback : it->second;
}

float Material::GetFloat(std::string_view property, float fallback) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? fallback : it->second;
}

void Material::SetColor(std::string_view property, const Color& c) {
    // The main colour and emission are fields; keep the named forms pointing at them.
    if (property == "_Color" || property == "_BaseColor") {
        color = c;
    } else if (property == "_EmissionColor") {
        emission = c;
    } else {
        colors_[std::string(property)] = c;
    }
}

Color Material::GetColor(std::string_view property) const {
    if (property == "_Color" || property == "_BaseColor") return color;
    if (property == "_EmissionColor") return emission;
    auto it = colors_.find(property);
    return it == colors_.end() ? Color::Black() : it->second;
}

}  // namespace engine
