#pragma once
// The check of a whole data folder: the build list, every scene it names, every file shaped as a
// scene ({"objects": [...]}), every template under a "templates" or "catalogues" folder and every
// template they name, built aside in a scratch engine (no creation call runs) so that every
// reference is resolved and every component that checks its own data (DataCheck.h) is asked;
// every other JSON file must parse, and passes the check given for it.
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/data/JsonText.h"

namespace engine {

struct ValidationReport {
    std::vector<DataError> errors;
    std::vector<std::string> warnings;  // "file: message"
    int scenes = 0;
    int templates = 0;
    int files = 0;
};

// A check of one file of the folder that the data layer does not know (the physics settings).
struct FileCheck {
    std::string path;  // relative to the folder
    std::function<void(const FileDoc& doc, std::vector<DataError>& errors)> check;
};

// Paths in the report are relative to dir. Must not be called with an engine current on this
// thread (it makes its own).
ValidationReport ValidateDataFolder(const std::string& dir, std::span<const FileCheck> checks = {});

}  // namespace engine
