#pragma once
// The check of a whole data folder: the build list, every scene it names, every file shaped as a
// scene ({"objects": [...]}), every template under a "templates" folder and every template they
// name, built aside in a scratch engine (no creation call runs) so that every reference is
// resolved; every other JSON file must parse.
#include <string>
#include <vector>

#include "engine/data/Context.h"

namespace engine {

struct ValidationReport {
    std::vector<DataError> errors;
    std::vector<std::string> warnings;  // "file: message"
    int scenes = 0;
    int templates = 0;
    int files = 0;
};

// Paths in the report are relative to dir. Must not be called with an engine current on this
// thread (it makes its own).
ValidationReport ValidateDataFolder(const std::string& dir);

}  // namespace engine
