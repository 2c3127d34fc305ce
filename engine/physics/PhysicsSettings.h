#pragma once
// Layers, the layer collision matrix and gravity. Read from a JSON file of this form (every key
// optional):
//
//   { "gravity": [0, -9.81, 0],
//     "killHeight": -20,                              see killHeight
//     "layers":  { "Default": 0, "Coin": 8 },        layer names, 0..31
//     "ignore":  [ ["Coin", "Coin"], [8, 9] ] }        pairs that never touch (names or numbers)
//
// Every layer collides with every layer unless a pair is ignored; the matrix is symmetric.
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/data/JsonText.h"

namespace engine {

class PhysicsSettings {
public:
    static constexpr int kLayerCount = 32;

    PhysicsSettings();

    Vec3 gravity{0.0f, -9.81f, 0.0f};
    // A dynamic body whose centre falls below this world height leaves the simulation where it
    // is (see Rigidbody::HasFallenOut); none by default.
    float killHeight = -std::numeric_limits<float>::infinity();

    // Layers 0..31; out-of-range layers are refused with an error.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;
    // The layers that layer collides with, one bit each.
    uint32_t CollisionMask(int layer) const;

    // -1 when unknown.
    int NameToLayer(std::string_view name) const;
    // Empty for an unnamed layer.
    const std::string& LayerToName(int layer) const;
    void SetLayerName(int layer, std::string name);

    // Replaces these settings with the file's; on error returns the message ("<source>: ...")
    // and leaves the settings unchanged.
    std::optional<std::string> LoadFromText(std::string_view json, std::string_view source);
    std::optional<std::string> LoadFromFile(const std::string& path);
    // Replaces these settings with the parsed file's; false, with the problem placed at the
    // file's line and column in errors, leaving the settings unchanged.
    bool Load(const FileDoc& doc, std::vector<DataError>& errors);

private:
    struct Problem {
        std::string pointer;
        std::string message;
    };
    // Reads root into these settings; the first problem found, leaving them unchanged.
    std::optional<Problem> Read(const Json& root);

    std::array<uint32_t, kLayerCount> masks_;
    std::array<std::string, kLayerCount> names_;
};

}  // namespace engine
