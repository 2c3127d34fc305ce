/*
 * Builds copies of templates and of live objects. A template goes through a Builder, whose Finish
 * decides whether the result is returned or null is. A live object is copied in two passes inside
 * one CreationBatch: CloneTree first makes every object and component and records each pair in a
 * Remapper, then the field values are copied through that map. The order matters, because a field
 * may refer to an object that comes later in the tree.
 */
#include "engine/data/Instantiate.h"

#include "engine/core/Engine.h"
#include "engine/data/Builder.h"
#include "engine/data/Reflect.h"

namespace engine {

namespace {

// A component pair whose fields wait for the second pass. The pointers are borrowed and used only
// before Instantiate returns.
struct CloneCopy {
    Component* dst;
    const Component* src;
    const ComponentType* type;
};

// Depth first: an object gets its placement and components before its children are made under the
// new transform. Object, transform and each component enter the map separately, since a reference
// can name any of them.
SceneObject& CloneTree(Engine& e, const SceneObject& src, Transform* parent, Remapper& map,
                       std::vector<CloneCopy>& copies) {
    SceneObject& obj = e.CreateObject(src.name, parent);
    obj.SetTag(src.tag());
    if (src.layer() != obj.layer()) obj.SetLayer(src.layer());
    const Transform& st = src.transform();
    Transform& t = obj.transform();
    t.SetLocalPosition(st.localPosition());
    t.SetLocalRotation(st.localRotation());
    t.SetLocalScale(st.localScale());
    map.Add(src, obj);
    map.Add(st, t);
    for (const auto& c : src.components()) {
        // The transform came with CreateObject and has its values already; adding it again would
        // make a second one.
        if (c.get() == &st || !c->IsAlive()) continue;
        const ComponentType* type = TypeRegistry::Instance().Of(*c);
        if (type == nullptr) {
            Log::Warning("{} is not a reflected component; the copy of '{}' goes without it",
                         c->TypeName(), src.name);
            continue;
        }
        Component& added = obj.AddComponent(type->create());
        if (!c->enabled()) added.SetEnabled(false);
        map.Add(*c, added);
        copies.push_back({&added, c.get(), type});
    }
    for (Transform* child : st.children()) {
        if (child->sceneObject().IsAlive()) CloneTree(e, child->sceneObject(), &t, map, copies);
    }
    if (!src.activeSelf()) obj.SetActive(false);
    return obj;
}

void Note(Engine& e, SceneObject& obj, const Template& t) {
    // The hook is optional. Only copies made from templates reach it, and only after Finish has
    // succeeded.
    if (auto& hook = e.GetService<AssetDatabase>().onInstantiate) hook(obj, t);
}

void Place(SceneObject& obj, const Vec3& position, const Quat& rotation) {
    obj.transform().SetPositionAndRotation(position, rotation);
}

}  // namespace

SceneObject* TryInstantiate(const Template& t, Transform* parent, std::vector<DataError>& errors) {
    if (!t) {
        errors.push_back(DataError{"", "", 0, 0, "cannot instantiate an empty template"});
        return nullptr;
    }
    Engine& e = Engine::Current();
    Builder b(e, e.GetService<AssetDatabase>());
    SceneObject* obj = b.Add(t.asset()->root, parent, t.asset()->doc);
    if (!b.Finish(errors)) return nullptr;
    Note(e, *obj, t);
    return obj;
}

SceneObject* Instantiate(const Template& t, Transform* parent) {
    std::vector<DataError> errors;
    SceneObject* obj = TryInstantiate(t, parent, errors);
    LogDataErrors(errors);
    return obj;
}

SceneObject* Instantiate(const Template& t, const Vec3& position, const Quat& rotation,
                         Transform* parent) {
    if (!t) {
        Log::Error("cannot instantiate an empty template");
        return nullptr;
    }
    Engine& e = Engine::Current();
    std::vector<DataError> errors;
    Builder b(e, e.GetService<AssetDatabase>());
    SceneObject* obj = b.Add(t.asset()->root, parent, t.asset()->doc);
    if (!b.Finish(errors)) {
        LogDataErrors(errors);
        return nullptr;
    }
    // Placed before Note, so the hook sees the object at its requested position.
    Place(*obj, position, rotation);
    Note(e, *obj, t);
    return obj;
}

SceneObject* Instantiate(const SceneObject& original, Transform* parent) {
    if (!original.IsAlive()) {
        Log::Error("cannot instantiate a destroyed object");
        return nullptr;
    }
    Engine& e = original.engine();
    Remapper map;
    std::vector<CloneCopy> copies;
    SceneObject* obj = nullptr;
    {
        Engine::CreationBatch batch(e);
        obj = &CloneTree(e, original, parent, map, copies);
        for (const CloneCopy& c : copies) {
            for (const FieldInfo& f : c.type->fields) {
                // Caught field by field: a value that is refused is logged, the other fields are
                // still copied and the copy is still returned.
                try {
                    f.copy(static_cast<Component*>(c.dst), static_cast<const Component*>(c.src),
                           map);
                } catch (const std::exception& ex) {
                    Log::Error("{}.{}: the copy refused the value: {}", c.type->name, f.name,
                               ex.what());
                }
            }
        }
    }
    return obj;
}

SceneObject* Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                         Transform* parent) {
    if (!original.IsAlive()) {
        Log::Error("cannot instantiate a destroyed object");
        return nullptr;
    }
    // Placed before the creation calls run, as a template copy is.
    Engine& e = original.engine();
    // The inner Instantiate opens a batch of its own; this one stays open around it until the
    // object has been placed.
    Engine::CreationBatch outer(e);
    SceneObject* obj = Instantiate(original, parent);
    if (obj != nullptr) Place(*obj, position, rotation);
    return obj;
}

}  // namespace engine
