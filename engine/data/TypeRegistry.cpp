/*
 * Keeps one entry for each registered component type and finds it by C++ type, by data name or by
 * qualified name. Add fills the three maps and settles which type a bare name reaches, and
 * NotFound reads the bare-name map to explain a miss. The maps hold raw pointers that stay valid
 * as types_ grows, because each entry sits in its own allocation.
 */
#include "engine/data/TypeRegistry.h"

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
    // Former names come second, so a current name wins: if one field was formerly "speed" and
    // another is now "speed", that key reaches the latter.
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
    if (t.qualifiedName.empty()) t.qualifiedName = t.name;
    types_.push_back(std::make_unique<ComponentType>(std::move(t)));
    ComponentType* p = types_.back().get();
    byType_[p->type] = p;
    // A copy, because the loop below may overwrite p->name while the bare name is still needed.
    const std::string bare = p->name;
    std::vector<ComponentType*>& same = byBare_[bare];
    same.push_back(p);
    byName_[p->qualifiedName] = p;
    if (same.size() == 1) {
        byName_[bare] = p;
        return *p;
    }
    // A shared bare name: the type outside any namespace keeps it, the others go by their
    // qualified names; with none outside, the bare name reaches no type.
    byName_.erase(bare);
    // The earlier types are renamed too: after A::Door and then B::Door, both carry their
    // qualified names and "Door" finds nothing, until a Door outside any namespace is added and
    // takes it.
    for (ComponentType* sharing : same) {
        const bool global = sharing->qualifiedName == bare;
        sharing->name = global ? bare : sharing->qualifiedName;
        if (global) byName_[bare] = sharing;
    }
    return *p;
}

std::string TypeRegistry::NotFound(std::string_view name) const {
    const std::string n(name);
    auto it = byBare_.find(n);
    // With fewer than two sharers there is no clash to explain.
    if (it == byBare_.end() || it->second.size() < 2) return "unknown component type '" + n + "'";
    std::string names;
    for (const ComponentType* t : it->second)
        names += (names.empty() ? "'" : " or '") + t->qualifiedName + "'";
    return "component type '" + n + "' is ambiguous: name it " + names;
}

std::vector<std::string> TypeRegistry::Names() const {
    std::vector<std::string> out;
    for (const auto& t : types_) out.push_back(t->name);
    return out;
}

}  // namespace engine
