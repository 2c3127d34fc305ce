#pragma once
// How a surface looks: base colour (alpha is the transparency), emission, and a small property
// bag for the shader switches game code sets by name. A value type: a renderer holds its own copy.
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

class Material {
public:
    std::string name;
    Color color = Color::White();
    // Added to the lit colour; black is none.
    Color emission = Color::Black();
    // Alpha-blended when set (glass, fades); opaque surfaces ignore the colour's alpha.
    bool transparent = false;
    // Drawn in ascending queue order within the opaque and the transparent pass; -1: default.
    int renderQueue = -1;

    Material() = default;
    explicit Material(Color c, std::string n = {}) : name(std::move(n)), color(c) {}

    // Blended when the material is transparent or an alpha-blend keyword is on, unless the blend
    // factors were set to plain overwrite ("_SrcBlend" 1, "_DstBlend" 0).
    bool IsTransparent() const;

    void SetInt(std::string_view property, int value) { ints_[std::string(property)] = value; }
    int GetInt(std::string_view property, int fallback = 0) const;
    bool HasInt(std::string_view property) const { return ints_.find(property) != ints_.end(); }
    void SetFloat(std::string_view property, float value) {
        floats_[std::string(property)] = value;
    }
    float GetFloat(std::string_view property, float fallback = 0.0f) const;
    void SetColor(std::string_view property, const Color& c);
    Color GetColor(std::string_view property) const;
    void EnableKeyword(std::string_view keyword) { keywords_.insert(std::string(keyword)); }
    void DisableKeyword(std::string_view keyword) { keywords_.erase(std::string(keyword)); }
    bool IsKeywordEnabled(std::string_view keyword) const {
        return keywords_.find(keyword) != keywords_.end();
    }

    bool operator==(const Material&) const = default;

private:
    std::map<std::string, int, std::less<>> ints_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Color, std::less<>> colors_;
    std::set<std::string, std::less<>> keywords_;
};

}  // namespace engine
