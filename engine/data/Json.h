#pragma once
// The JSON value type of data files: keeps keys in insertion order so written text follows the
// declaration order of fields.
#include <nlohmann/json.hpp>

namespace engine {

using Json = nlohmann::ordered_json;

}  // namespace engine
