#pragma once
// Runs the edit-time tools (Bakeable components) of a data file and makes the file again with the
// objects they create, as `fanus bake` writes it and `fanus validate` compares it.
#include <string>
#include <vector>

#include "engine/data/Context.h"
#include "engine/data/Json.h"

namespace engine {

class AssetDatabase;
class Engine;

struct BakeResult {
    bool ok = false;
    std::vector<DataError> errors;
    // The file's value with its earlier baked objects replaced by this bake's.
    Json output;
    // Whether output differs from the file's value.
    bool changed = false;
    int tools = 0;
    // Baked objects written, their children included.
    int objects = 0;
};

// Bakes path, a template or scene file of db (relative to its root), in e, which must be current.
// Nothing is written to disk, and every object built for it is gone again on return. A tool's
// object placed outside the file's own objects, or a reference to such an object, is an error.
BakeResult BakeFile(Engine& e, AssetDatabase& db, const std::string& path);

// Whether an object of the file itself (not of the templates it names) carries an edit-time tool.
bool HasEditTimeTools(const Json& fileRoot);

}  // namespace engine
