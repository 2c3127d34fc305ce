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

// What one scene or template may describe, nested templates included: objects nest at most this
// deep (a template instance counts one level more than the object it stands in), and a build
// makes at most this many objects. Past either, a clear error instead of a blown stack or memory.
constexpr int kMaxNestingDepth = 200;
constexpr size_t kMaxObjects = 100000;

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
    int height = 0;          // nesting levels below the root, nested templates included
};

// A compiled scene file.
struct SceneAsset {
    std::string path;
    std::shared_ptr<const FileDoc> doc;
    std::vector<ObjectPlan> roots;
    size_t objectCount = 0;  // objects a load builds, nested templates included
};

// What CompileObject measured of the description.
struct PlanSize {
    size_t objects = 0;  // objects one build makes
    int height = 0;      // nesting levels below the root
};

// Compiles the object description at node (pointer within doc), whose root lies depth levels
// deep in what is being built. Templates it names are loaded through assets. Errors get the doc's
// positions.
bool CompileObject(const FileDoc& doc, const Json& node, const std::string& pointer,
                   AssetSource& assets, ObjectPlan& out, std::vector<DataError>& errors,
                   PlanSize* size = nullptr, int depth = 0);
// {"objects": [...]}.
std::shared_ptr<const SceneAsset> CompileScene(std::shared_ptr<const FileDoc> doc,
                                               AssetSource& assets, std::vector<DataError>& errors);

}  // namespace engine
