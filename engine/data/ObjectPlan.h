#pragma once
// The compiled form of scene and template files: object descriptions checked for structure,
// component types resolved and transforms read, ready to be built any number of times.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/data/JsonText.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

struct ComponentPlan {
    const ComponentType* type = nullptr;
    const Json* values = nullptr;  // the component object of the file ("type" and "enabled" aside)
    std::string pointer;
};

// Field values set on a component of a template instance: child path (empty for the root),
// component type, values.
struct OverridePlan {
    std::string childPath;
    const ComponentType* type = nullptr;
    const Json* values = nullptr;
    std::string pointer;
};

struct ObjectPlan {
    std::string pointer;
    std::string id;
    std::optional<std::string> name;
    std::optional<std::string> tag;
    std::optional<int> layer;
    std::optional<bool> active;
    bool kept = false;
    std::optional<Vec3> position;
    std::optional<Quat> rotation;
    std::optional<Vec3> scale;
    std::vector<ComponentPlan> components;
    std::vector<ObjectPlan> children;
    std::shared_ptr<const TemplateAsset> instanceOf;  // a template instance when set
    std::vector<OverridePlan> overrides;
};

// A compiled template file (or inline template).
class TemplateAsset {
public:
    std::string path;  // "" when inline
    std::shared_ptr<const FileDoc> doc;
    ObjectPlan root;
    size_t objectCount = 0;  // objects one copy builds, nested templates included
};

// A compiled scene file.
struct SceneAsset {
    std::string path;
    std::shared_ptr<const FileDoc> doc;
    std::vector<ObjectPlan> roots;
    size_t objectCount = 0;  // objects a load builds, nested templates included
};

// Compiles the object description at node (pointer within doc). Templates it names are loaded
// through assets. Errors get the doc's positions. objectCount gets the objects one build makes.
bool CompileObject(const FileDoc& doc, const Json& node, const std::string& pointer,
                   AssetSource& assets, ObjectPlan& out, std::vector<DataError>& errors,
                   size_t* objectCount = nullptr);
// {"objects": [...]}.
std::shared_ptr<const SceneAsset> CompileScene(std::shared_ptr<const FileDoc> doc,
                                               AssetSource& assets, std::vector<DataError>& errors);

}  // namespace engine
