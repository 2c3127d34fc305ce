#include "engine/data/TypeRegistry.h"

#include <cstdio>

#include "engine/core/SceneObject.h"

namespace engine {

bool FieldInfo::Answers(std::string_view n) const {
    if (name == n) return true;
    for (const std::string& former : formerNames)
        if (former == n) return true;
    return false;
}

const FieldInfo* ComponentType::FindField(std::string_view n) const {
    for (const FieldInfo& f : fields)
        if (f.name == n) return &f;
    for (const FieldInfo& f : fields)
        if (f.Answers(n)) return &f;
    return nullptr;
}

const MethodInfo* ComponentType::FindMethod(std::string_view n) const {
    for (const MethodInfo& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

Component* ComponentType::FindOn(const SceneObject& obj) const {
    for (const auto& c : obj.components())
        if (c && c->IsAlive() && isInstance(*c)) return c.get();
    return nullptr;
}

TypeRegistry& TypeRegistry::Instance() {
    static TypeRegistry registry;
    return registry;
}

const ComponentType* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const ComponentType* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const ComponentType& TypeRegistry::Add(ComponentType t) {
    if (auto it = byType_.find(t.type); it != byType_.end()) return *it->second;
    if (auto it = byName_.find(t.name); it != byName_.end()) {
        std::fprintf(stderr,
                     "Two component types are named '%s'; data files reach only the first\n",
                     t.name.c_str());
        byType_[t.type] = it->second;
        return *it->second;
    }
    types_.push_back(std::make_unique<ComponentType>(std::move(t)));
    ComponentType* p = types_.back().get();
    byName_[p->name] = p;
    byType_[p->type] = p;
    return *p;
}

std::vector<std::string> TypeRegistry::Names() const {
    std::vector<std::string> out;
    for (const auto& t : types_) out.push_back(t->name);
    return out;
}

}  // namespace engine
