#pragma once
// The registry of reflected component types: creation by type name, fields in declaration order
// and methods callable from data. Filled by ENGINE_REFLECT at static initialisation (or by an
// explicit RegisterComponent<T>() call); read-only afterwards.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Context.h"
#include "engine/data/MethodArg.h"

namespace engine {

// One reflected field. owner is the Component* of a component type (as void*), or the record.
struct FieldInfo {
    std::string name;
    // Names the field was known by in older files: read as the field, never written.
    std::vector<std::string> formerNames;
    std::function<Json(const void* owner, const WriteContext&)> write;
    std::function<void(void* owner, const Json&, ReadContext&)> read;
    // Copies the value from src to dst and re-points its references.
    std::function<void(void* dst, const void* src, const Remapper&)> copy;

    // Whether a file's key n names this field, now or formerly.
    bool Answers(std::string_view n) const;
};

// One method callable from data, with no argument or one.
struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    // Converts arg to the parameter type; false when it does not fit.
    std::function<bool(Component&, const MethodArg&)> call;
};

struct ComponentType {
    // The name data files use: the bare class name, or the qualified one ("Ns::Name") when
    // another registered type has the same bare name (a type outside any namespace keeps it).
    std::string name;
    // "Ns::Name"; the bare name for a type outside any namespace.
    std::string qualifiedName;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::function<bool(const Component&)> isInstance;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    // An edit-time tool (derives from Bakeable).
    bool bakeable = false;

    const FieldInfo* FindField(std::string_view n) const;
    const MethodInfo* FindMethod(std::string_view n) const;
    // The first component of this type (or a type derived from it) on obj.
    Component* FindOn(const SceneObject& obj) const;
};

class TypeRegistry {
public:
    static TypeRegistry& Instance();
    // By data name or qualified name; null when unknown, or when the bare name is shared by types
    // of different namespaces and none is outside a namespace (see Ambiguity).
    const ComponentType* Find(std::string_view name) const;
    // Why Find gave null: "unknown component type 'N'", or for a bare name that several
    // namespaced types share, the names to use instead.
    std::string NotFound(std::string_view name) const;
    const ComponentType* Find(std::type_index type) const;
    // The reflected type of a live component (its exact class), or null.
    const ComponentType* Of(const Component& c) const { return Find(std::type_index(typeid(c))); }
    // A second registration of a type returns the first.
    const ComponentType& Add(ComponentType t);
    std::vector<std::string> Names() const;

private:
    std::vector<std::unique_ptr<ComponentType>> types_;
    std::unordered_map<std::string, ComponentType*> byName_;
    // Every type by its bare class name, for names that clash.
    std::unordered_map<std::string, std::vector<ComponentType*>> byBare_;
    std::unordered_map<std::type_index, ComponentType*> byType_;
};

}  // namespace engine
