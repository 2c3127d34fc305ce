#pragma once
// Reading of asset values that are either given inline or named by a path relative to the data
// folder (the file then holds the inline form).
#include <functional>

#include "engine/data/Context.h"

namespace engine {

// Calls read with j, or with the content of the file j names (errors then point into that file).
void ReadAssetRecord(const Json& j, ReadContext& c,
                     const std::function<void(const Json&, ReadContext&)>& read);

}  // namespace engine
