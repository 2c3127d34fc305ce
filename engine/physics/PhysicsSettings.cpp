/*
 * Holds the layer names and the symmetric collision masks, and fills them with gravity and the
 * kill height from JSON. Text, a file path and an already parsed document all end in Read, which
 * builds a fresh settings object and assigns it over the current one only when the whole document
 * passes. Read stops at the first problem and returns it as a pointer and a message, which the
 * callers turn into a string or a list entry. Layer numbers pass through one range check before
 * they shift a bit or index an array.
 */
#include "engine/physics/PhysicsSettings.h"

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/Log.h"

namespace engine {

namespace {
bool ValidLayer(int layer) {
    return layer >= 0 && layer < PhysicsSettings::kLayerCount;
}
}  // namespace

// Read starts from this state, so "Default" resolves in an ignore pair even when the file lists no
// layers.
PhysicsSettings::PhysicsSettings() {
    masks_.fill(0xffffffffu);
    names_[0] = "Default";
}

void PhysicsSettings::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (!ValidLayer(a) || !ValidLayer(b)) {
        Log::Error("IgnoreLayerCollision: layers must be 0..31, got {} and {}", a, b);
        return;
    }
    // Both rows change together to keep the matrix symmetric. Ignoring 8 and 9 clears bit 9 in
    // masks_[8], leaving 0xfffffdff, and bit 8 in masks_[9], leaving 0xfffffeff. With a equal to
    // b, both statements touch the same bit.
    const uint32_t ba = 1u << a, bb = 1u << b;
    if (ignore) {
        masks_[a] &= ~bb;
        masks_[b] &= ~ba;
    } else {
        masks_[a] |= bb;
        masks_[b] |= ba;
    }
}

// An out-of-range layer counts as ignored, in line with the empty mask CollisionMask gives it.
bool PhysicsSettings::GetIgnoreLayerCollision(int a, int b) const {
    if (!ValidLayer(a) || !ValidLayer(b)) return true;
    return (masks_[a] & (1u << b)) == 0;
}

uint32_t PhysicsSettings::CollisionMask(int layer) const {
    return ValidLayer(layer) ? masks_[layer] : 0;
}

int PhysicsSettings::NameToLayer(std::string_view name) const {
    // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
    if (name.empty()) return -1;
    // When two layers share a name, the lowest number wins.
    for (int i = 0; i < kLayerCount; ++i)
        if (names_[i] == name) return i;
    return -1;
}

const std::string& PhysicsSettings::LayerToName(int layer) const {
    // The result is a reference, so the empty name has to outlive the call.
    static const std::string kNone;
    return ValidLayer(layer) ? names_[layer] : kNone;
}

void PhysicsSettings::SetLayerName(int layer, std::string name) {
    if (ValidLayer(layer)) names_[layer] = std::move(name);
}

std::optional<std::string> PhysicsSettings::LoadFromText(std::string_view text,
                                                         std::string_view source) {
    // With exceptions turned off, malformed text comes back as a discarded value instead of a
    // throw.
    Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
    std::optional<Problem> problem =
        doc.is_discarded() ? Problem{"/", "not valid JSON"} : Read(doc);
    if (!problem) return std::nullopt;
    return fmt::format("{}: {}: {}", source, problem->pointer, problem->message);
}

bool PhysicsSettings::Load(const FileDoc& doc, std::vector<DataError>& errors) {
    std::optional<Problem> problem = Read(doc.root);
    if (!problem) return true;
    // Taken before the push, so it is the index of the new entry and not of errors already in the
    // list.
    const size_t at = errors.size();
    // The root is written "/" in Problem, but as a JSON pointer the whole document is the empty
    // string.
    errors.push_back(DataError{doc.path, problem->pointer == "/" ? "" : problem->pointer, 0, 0,
                               problem->message});
    engine::Locate(doc, errors, at);
    return false;
}

std::optional<PhysicsSettings::Problem> PhysicsSettings::Read(const Json& doc) {
    using json = Json;
    auto fail = [](std::string where, std::string what) {
        return std::optional<Problem>(Problem{std::move(where), std::move(what)});
    };
    if (!doc.is_object()) return fail("/", "expected an object");

    // Starts from the defaults, not from the current values: a key the file leaves out goes back
    // to its default.
    PhysicsSettings next;
    if (auto it = doc.find("gravity"); it != doc.end()) {
        // Compared as a double before narrowing, so 1e39, a valid JSON number beyond float range,
        // is refused rather than stored.
        const auto finite = [](const json& v) {
            return v.is_number() && std::fabs(v.get<double>()) <= std::numeric_limits<float>::max();
        };
        if (!it->is_array() || it->size() != 3 || !finite((*it)[0]) || !finite((*it)[1]) ||
            !finite((*it)[2]))
            return fail("/gravity", "expected an array of 3 numbers");
        next.gravity = Vec3((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>());
    }
    if (auto it = doc.find("killHeight"); it != doc.end()) {
        if (!it->is_number() ||
            !(std::fabs(it->get<double>()) <= std::numeric_limits<float>::max()))
            return fail("/killHeight", "expected a number");
        next.killHeight = it->get<float>();
    }
    // Layers are read before the ignore pairs, whatever their order in the file, because the pairs
    // may use these names.
    if (auto it = doc.find("layers"); it != doc.end()) {
        if (!it->is_object()) return fail("/layers", "expected an object of name: layer");
        for (auto& [name, value] : it->items()) {
            const std::string where = "/layers/" + name;
            if (!value.is_number_integer()) return fail(where, "expected a layer number 0..31");
            int layer = value.get<int>();
            if (!ValidLayer(layer)) return fail(where, "expected a layer number 0..31");
            if (name.empty()) return fail(where, "a layer name may not be empty");
            // Two names with the same number leave only the one visited last.
            next.names_[layer] = name;
        }
    }
    if (auto it = doc.find("ignore"); it != doc.end()) {
        if (!it->is_array()) return fail("/ignore", "expected an array of layer pairs");
        for (size_t i = 0; i < it->size(); ++i) {
            const json& pair = (*it)[i];
            const std::string where = fmt::format("/ignore/{}", i);
            if (!pair.is_array() || pair.size() != 2)
                return fail(where, "expected a pair of layer names or numbers");
            int layers[2];
            for (int k = 0; k < 2; ++k) {
                const json& v = pair[k];
                if (v.is_number_integer()) {
                    layers[k] = v.get<int>();
                    if (!ValidLayer(layers[k]))
                        return fail(fmt::format("{}/{}", where, k),
                                    "expected a layer number 0..31");
                } else if (v.is_string()) {
                    // Looked up in next, so names known only to the settings being replaced are
                    // not found.
                    layers[k] = next.NameToLayer(v.get<std::string>());
                    if (layers[k] < 0)
                        return fail(fmt::format("{}/{}", where, k),
                                    fmt::format("unknown layer \"{}\"", v.get<std::string>()));
                } else {
                    return fail(fmt::format("{}/{}", where, k), "expected a layer name or number");
                }
            }
            // Both layers are in range by now, so the call cannot take its error path and drop the
            // pair.
            next.IgnoreLayerCollision(layers[0], layers[1]);
        }
    }
    *this = std::move(next);
    return std::nullopt;
}

std::optional<std::string> PhysicsSettings::LoadFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fmt::format("{}: cannot be read", path);
    std::stringstream ss;
    ss << in.rdbuf();
    return LoadFromText(ss.str(), path);
}

}  // namespace engine
