/*
 * Runs the edit-time tools of one scene or template file and returns the file's JSON with their
 * results written in. Baker::Run builds the file's objects, lets Walk pair them with their places
 * in the output, destroys what an earlier bake made, takes snapshots and then calls the tools. New
 * objects are serialized under the file object that holds them, and changes to existing ones are
 * found by comparing with the snapshots. All steps share the output JSON and the maps from live
 * objects to places and ids, so their order matters. HasEditTimeTools answers from the JSON alone,
 * without building anything.
 */
#include "engine/data/Bake.h"

#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Engine.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Builder.h"
#include "engine/data/Reflect.h"
#include "engine/data/Template.h"

namespace engine {

namespace {

// Only a boolean true counts; "baked" with any other value is treated as an authored object. Keys
// are tested with contains first because [] on a const Json must not be used for a missing key.
bool IsBaked(const Json& node) {
    return node.is_object() && node.contains("baked") && node["baked"].is_boolean() &&
           node["baked"].get<bool>();
}

uint64_t Key(const Object& o) {
    // Index in the upper half, generation in the lower: index 3 with generation 2 gives
    // 0x300000002. Unlike a pointer, the key still tells objects apart when memory is used again.
    return (uint64_t(o.handle().index) << 32) | o.handle().generation;
}

// Removes the baked objects of every children list; a list left empty by it goes too.
void DropBaked(Json& node) {
    if (!node.is_object() || !node.contains("children") || !node["children"].is_array()) return;
    Json& children = node["children"];
    Json kept = Json::array();
    for (Json& c : children) {
        if (IsBaked(c)) continue;
        DropBaked(c);
        kept.push_back(std::move(c));
    }
    // A list that was empty in the file stays, so that a bake which adds nothing does not make the
    // file look changed.
    const bool emptied = kept.empty() && !children.empty();
    children = std::move(kept);
    if (emptied) node.erase("children");
}

void CollectIds(const Json& node, std::set<std::string>& ids) {
    if (node.is_object()) {
        // Takes any string stored under "id" at any depth, also inside component fields. Reserving
        // a name too many merely leads to another number in a generated id.
        if (node.contains("id") && node["id"].is_string())
            ids.insert(node["id"].get<std::string>());
        for (const auto& [k, v] : node.items()) CollectIds(v, ids);
    } else if (node.is_array()) {
        for (const Json& v : node) CollectIds(v, ids);
    }
}

// References compared before and after the tools, by handle: no id is given out for them.
WriteContext HandleWriter() {
    WriteContext w;
    w.idOf = [](const SceneObject& o) { return std::to_string(Key(o)); };
    return w;
}

std::vector<Component*> ComponentsOf(const SceneObject& obj) {
    std::vector<Component*> out;
    // Keeps the object's component order, which snapshots and the index sums below depend on. The
    // transform is left out because files hold it under a key of its own.
    for (const auto& c : obj.components())
        if (c.get() != &obj.transform()) out.push_back(c.get());
    return out;
}

Json Placement(const Transform& t, const WriteContext& w) {
    Json tj = Json::object();
    if (t.localPosition() != Vec3(0.0f))
        tj["position"] = FieldTraits<Vec3>::Write(t.localPosition(), w);
    // Parts at their default are left out, so an object at rest gives an empty object. Rotations
    // are compared by angle because rounding makes exact equality too strict.
    if (math::Angle(t.localRotation(), math::Identity()) > 1e-4f)
        tj["rotation"] = FieldTraits<Quat>::Write(t.localRotation(), w);
    if (t.localScale() != Vec3(1.0f)) tj["scale"] = FieldTraits<Vec3>::Write(t.localScale(), w);
    return tj;
}

// Works for a single file and a single Run. Its maps hold bare pointers to live objects, so they
// mean something only until Run destroys those objects at its end.
class Baker {
public:
    Baker(Engine& e, AssetDatabase& db, const std::string& path, BakeResult& r)
        : e_(e), db_(db), path_(path), r_(r) {}

    void Run();

private:
    // A file object of the output (its baked objects aside).
    struct Node {
        SceneObject* obj;
        std::string pointer;   // into the output
        size_t ownComponents;  // the last ones of obj (the file's, after a template's)
    };
    // The topmost object of something a tool made; its descendants are written along with it.
    struct Made {
        size_t node;  // the file object it goes under
        SceneObject* root;
    };
    struct Tool {
        Component* component;
        const ComponentType* type;
        size_t node;
        size_t index;  // among the node's own components
    };
    // An object as it was built, before the tools ran: its placement and its fields.
    struct Snapshot {
        Vec3 position, scale;
        Quat rotation;
        std::vector<Json> fields;  // per component, transform aside
    };

    // Every error recorded here makes the whole bake fail, since Run sets ok only when the list is
    // empty.
    void Error(std::string message) { r_.errors.push_back(DataError{path_, "", 0, 0, message}); }
    void Walk(const Json& node, const std::string& pointer, SceneObject& obj);
    void RunTools();
    void TakeSnapshots();
    // Writes back what a tool changed on obj, an object of the file or of a template in it.
    void WriteBack(const Component& tool, SceneObject& obj);
    Json FieldsOf(const Component& c, const WriteContext& w) const;
    // The file object whose template instance holds obj, and obj's child path below it.
    const SceneObject* InstanceHolding(const SceneObject& obj, std::string& path);
    std::string IdOf(const SceneObject& target);
    Json Serialize(const SceneObject& obj, bool root);
    Json Components(const SceneObject& obj);
    WriteContext Writer() {
        WriteContext w;
        w.idOf = [this](const SceneObject& o) { return IdOf(o); };
        return w;
    }

    Engine& e_;
    AssetDatabase& db_;
    const std::string& path_;
    BakeResult& r_;
    std::vector<Node> nodes_;
    std::unordered_map<const SceneObject*, size_t> nodeOf_;
    // Refs, not pointers: one baked object may be gone already when its turn to be destroyed
    // comes.
    std::vector<Ref<SceneObject>> bakedBefore_;
    std::vector<Tool> tools_;
    std::vector<Made> made_;
    std::unordered_set<uint64_t> madeKeys_;
    std::vector<Ref<SceneObject>> everything_;  // every object the tools made
    // Filled through onInstantiate during the whole run, so it covers instances from the build as
    // well as those the tools create. The path is empty for templates given inline.
    std::unordered_map<const SceneObject*, std::string> templateOf_;
    std::unordered_map<const SceneObject*, std::string> ids_;
    std::set<std::string> usedIds_;
    int nextId_ = 1;
    // Holds names of objects and of component types already complained about, so that each gets
    // one message.
    std::set<std::string> reported_;
    std::unordered_map<const SceneObject*, Snapshot> snapshots_;
};

void Baker::Walk(const Json& node, const std::string& pointer, SceneObject& obj) {
    size_t own = 0;
    if (node.contains("components") && node["components"].is_array())
        own = node["components"].size();
    // The object's index in nodes_, so it must be taken before the push below.
    nodeOf_[&obj] = nodes_.size();
    nodes_.push_back({&obj, pointer, own});
    if (!node.contains("children") || !node["children"].is_array()) return;
    const Json& children = node["children"];
    const Transform& t = obj.transform();
    // The file's children follow those of a template the object instantiates.
    const int offset = t.childCount() - static_cast<int>(children.size());
    // Pointers lead into the output, where baked children are already dropped, while i follows the
    // source. For children A, a baked B and C, C is i = 2 but has the pointer ending in
    // /children/1.
    size_t kept = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        SceneObject& child = t.GetChild(offset + static_cast<int>(i))->sceneObject();
        if (IsBaked(children[i])) {
            bakedBefore_.emplace_back(&child);
            continue;
        }
        Walk(children[i], pointer + "/children/" + std::to_string(kept++), child);
    }
}

void Baker::RunTools() {
    for (size_t n = 0; n < nodes_.size(); ++n) {
        SceneObject& obj = *nodes_[n].obj;
        // A copy of the list, because OnBake may add components to the object while the loop runs.
        std::vector<Component*> comps;
        for (const auto& c : obj.components())
            if (c.get() != &obj.transform()) comps.push_back(c.get());
        // The file's own components come last: 5 components of which 2 are its own give first = 3.
        // Tools that a template brought along are therefore not run here. The min keeps the
        // unsigned subtraction from wrapping.
        const size_t first = comps.size() - std::min(comps.size(), nodes_[n].ownComponents);
        for (size_t i = first; i < comps.size(); ++i) {
            auto* tool = dynamic_cast<Bakeable*>(comps[i]);
            if (tool == nullptr) continue;
            ++r_.tools;
            tools_.push_back({comps[i], TypeRegistry::Instance().Of(*comps[i]), n, i - first});
            // New objects are found by comparing all live objects before and after the call, so a
            // tool need not report what it creates.
            std::unordered_set<uint64_t> before;
            for (SceneObject* o : e_.AllObjects()) before.insert(Key(*o));
            e_.SafeCall(comps[i], "OnBake", [&] { tool->OnBake(); });
            std::vector<SceneObject*> fresh;
            for (SceneObject* o : e_.AllObjects())
                if (!before.count(Key(*o))) fresh.push_back(o);
            // All keys are entered before the next loop looks for topmost objects, as a child may
            // be listed ahead of its parent.
            for (SceneObject* o : fresh) {
                madeKeys_.insert(Key(*o));
                everything_.emplace_back(o);
            }
            for (SceneObject* o : fresh) {
                const Transform* parent = o->transform().parent();
                // Its parent is new too, so it is written as part of that parent.
                if (parent != nullptr && madeKeys_.count(Key(parent->sceneObject()))) continue;
                auto at = parent ? nodeOf_.find(&parent->sceneObject()) : nodeOf_.end();
                // The output has a place only for objects that Walk has seen. Anything made
                // elsewhere, for example inside a template instance or without a parent, is an
                // error.
                if (at == nodeOf_.end()) {
                    Error(comps[i]->TypeName() + " on '" + obj.name + "' made '" + o->name + "' " +
                          (parent ? "under '" + parent->sceneObject().name +
                                        "', which is not an object of this file"
                                  : "with no parent") +
                          "; it cannot be written into the file");
                    continue;
                }
                made_.push_back({at->second, o});
            }
        }
    }
}

Json Baker::FieldsOf(const Component& c, const WriteContext& w) const {
    Json j = Json::object();
    // A component without a registered type gives an empty object, which keeps the list in step
    // with the components.
    if (const ComponentType* type = TypeRegistry::Instance().Of(c))
        for (const FieldInfo& f : type->fields) j[f.name] = f.write(&c, w);
    return j;
}

void Baker::TakeSnapshots() {
    // Handles stand for references here, since the usual writer would hand out ids and put them
    // into the output merely for comparing.
    const WriteContext w = HandleWriter();
    for (SceneObject* o : e_.AllObjects()) {
        Snapshot s{o->transform().localPosition(),
                   o->transform().localScale(),
                   o->transform().localRotation(),
                   {}};
        for (const Component* c : ComponentsOf(*o)) s.fields.push_back(FieldsOf(*c, w));
        snapshots_[o] = std::move(s);
    }
}

const SceneObject* Baker::InstanceHolding(const SceneObject& obj, std::string& path) {
    path.clear();
    // Climbs to the nearest file object, collecting names on the way. For Handle inside Frame
    // inside a file object Door, the path grows from "Handle" to "Frame/Handle" and Door is
    // returned, provided that Door names a template. Otherwise the result is null.
    for (const Transform* t = &obj.transform(); t->parent() != nullptr; t = t->parent()) {
        path = path.empty() ? t->sceneObject().name : t->sceneObject().name + "/" + path;
        const SceneObject& up = t->parent()->sceneObject();
        auto node = nodeOf_.find(&up);
        if (node == nodeOf_.end()) continue;
        const Json& n = r_.output[Json::json_pointer(nodes_[node->second].pointer)];
        return n.contains("template") ? &up : nullptr;
    }
    return nullptr;
}

void Baker::WriteBack(const Component& tool, SceneObject& obj) {
    auto snap = snapshots_.find(&obj);
    if (snap == snapshots_.end()) return;  // made by this bake: written with the tool's objects
    const Snapshot& before = snap->second;
    const Transform& t = obj.transform();
    // Uses the same angle tolerance as Placement, so rounding alone does not count as a move.
    const bool moved = t.localPosition() != before.position || t.localScale() != before.scale ||
                       math::Angle(t.localRotation(), before.rotation) > 1e-4f;
    auto node = nodeOf_.find(&obj);
    std::string path;
    // A holder is searched only for an object that is not in the file itself; below, node and
    // holder are never both missing.
    const SceneObject* holder = node == nodeOf_.end() ? InstanceHolding(obj, path) : nullptr;
    if (node == nodeOf_.end() && holder == nullptr) {
        Error(tool.TypeName() + " laid out '" + obj.name +
              "', which is neither an object of this file nor inside a template it names");
        return;
    }
    const WriteContext w = Writer();
    if (moved && node != nodeOf_.end()) {
        Json& n = r_.output[Json::json_pointer(nodes_[node->second].pointer)];
        Json tj = Placement(t, w);
        if (tj.empty()) {
            n.erase("transform");
        } else {
            n["transform"] = std::move(tj);
        }
    } else if (moved) {
        Error(tool.TypeName() + " moved '" + obj.name + "', which lies inside the template of '" +
              holder->name + "'; a placement there cannot be written");
    }
    const std::vector<Component*> comps = ComponentsOf(obj);
    const size_t own = node == nodeOf_.end() ? 0 : nodes_[node->second].ownComponents;
    const size_t first = comps.size() - std::min(comps.size(), own);
    // Two writers are at work: this one matches the form of the snapshots, and w produces the
    // value with ids that goes into the file.
    const WriteContext compare = HandleWriter();
    // Components and snapshots are paired by index. Components beyond the snapshot, such as ones a
    // tool added at the end, are not looked at.
    for (size_t i = 0; i < comps.size() && i < before.fields.size(); ++i) {
        const ComponentType* type = TypeRegistry::Instance().Of(*comps[i]);
        if (type == nullptr) continue;
        for (const FieldInfo& f : type->fields) {
            // Unchanged fields are skipped, so the file gains only what differs from the state
            // before the tools.
            if (before.fields[i].contains(f.name) &&
                f.write(comps[i], compare) == before.fields[i][f.name])
                continue;
            Json value = f.write(comps[i], w);
            // A changed field goes to one of three places: the file's own component entry, found
            // by i - first; "set" under the type name for a component from the object's template;
            // or "set" of the holder under path and type, such as "Frame/Handle/" followed by the
            // type name.
            if (node != nodeOf_.end() && i >= first) {
                Json& n = r_.output[Json::json_pointer(nodes_[node->second].pointer)];
                n["components"][i - first][f.name] = std::move(value);
            } else if (node != nodeOf_.end()) {
                Json& n = r_.output[Json::json_pointer(nodes_[node->second].pointer)];
                n["set"][type->name][f.name] = std::move(value);
            } else {
                Json& n = r_.output[Json::json_pointer(nodes_[nodeOf_.at(holder)].pointer)];
                n["set"][path + "/" + type->name][f.name] = std::move(value);
            }
        }
    }
}

std::string Baker::IdOf(const SceneObject& target) {
    // An object keeps its first id for the whole run, so references to it agree. Asking for one
    // can also write to the output, which is why usedIds_ has to be filled beforehand.
    if (auto it = ids_.find(&target); it != ids_.end()) return it->second;
    std::string id;
    if (madeKeys_.count(Key(target))) {
        // Counts on until the id is free: if the file uses "baked-1", the first new object gets
        // "baked-2".
        do id = "baked-" + std::to_string(nextId_++);
        while (usedIds_.count(id));
    } else if (auto n = nodeOf_.find(&target); n != nodeOf_.end()) {
        Json& node = r_.output[Json::json_pointer(nodes_[n->second].pointer)];
        // An id the author gave is kept, as other parts of the file may refer to it.
        if (node.contains("id") && node["id"].is_string()) {
            id = node["id"].get<std::string>();
        } else {
            // A file object referenced by a tool's result gets an id of its name.
            const std::string base = target.name.empty() ? "object" : target.name;
            id = base;
            // With "Door" taken, the next tries are "Door-2", "Door-3" and so on.
            for (int k = 2; usedIds_.count(id); ++k) id = base + "-" + std::to_string(k);
            node["id"] = id;
        }
    } else {
        // The reference comes out empty, and the error makes the bake fail; it is reported once
        // per object name.
        if (reported_.insert(target.name).second)
            Error("a baked value refers to '" + target.name +
                  "', which is not an object of this file; the reference is left empty");
        return {};
    }
    usedIds_.insert(id);
    ids_[&target] = id;
    return id;
}

Json Baker::Components(const SceneObject& obj) {
    Json out = Json::array();
    const WriteContext w = Writer();
    for (const auto& c : obj.components()) {
        if (c.get() == &obj.transform()) continue;
        const ComponentType* type = TypeRegistry::Instance().Of(*c);
        if (type == nullptr) {
            if (reported_.insert(c->TypeName()).second)
                Error(c->TypeName() + " is not a reflected component; baked objects go without it");
            continue;
        }
        Json j = Json::object();
        j["type"] = type->name;
        if (!c->enabled()) j["enabled"] = false;
        // Only what differs from a new component, so the file says what the tool chose.
        const std::unique_ptr<Component> fresh = type->create();
        for (const FieldInfo& f : type->fields) {
            Json v = f.write(static_cast<const Component*>(c.get()), w);
            if (v != f.write(static_cast<const Component*>(fresh.get()), w))
                j[f.name] = std::move(v);
        }
        out.push_back(std::move(j));
    }
    return out;
}

Json Baker::Serialize(const SceneObject& obj, bool root) {
    Json j = Json::object();
    // Only objects that something has asked an id for get one, so the first pass in Run has to
    // hand them out before this text is kept.
    if (auto it = ids_.find(&obj); it != ids_.end()) j["id"] = it->second;
    j["name"] = obj.name;
    // The mark on the topmost object is enough: DropBaked removes it with everything below it at
    // the next bake.
    if (root) j["baked"] = true;
    if (obj.tag() != "Untagged") j["tag"] = obj.tag();
    if (obj.layer() != 0) j["layer"] = obj.layer();
    if (!obj.activeSelf()) j["active"] = false;
    const auto instance = templateOf_.find(&obj);
    // An inline template has no path to name, so such an instance is written out in full.
    const bool fromFile = instance != templateOf_.end() && !instance->second.empty();
    if (fromFile) j["template"] = instance->second;

    const Transform& t = obj.transform();
    const WriteContext w = Writer();
    Json tj = Json::object();
    if (t.localPosition() != Vec3(0.0f))
        tj["position"] = FieldTraits<Vec3>::Write(t.localPosition(), w);
    if (math::Angle(t.localRotation(), math::Identity()) > 1e-4f)
        tj["rotation"] = FieldTraits<Quat>::Write(t.localRotation(), w);
    if (t.localScale() != Vec3(1.0f)) tj["scale"] = FieldTraits<Vec3>::Write(t.localScale(), w);
    if (!tj.empty()) j["transform"] = std::move(tj);
    ++r_.objects;
    // An instance of a template file is written as one; the template holds the rest.
    if (fromFile) return j;

    Json comps = Components(obj);
    if (!comps.empty()) j["components"] = std::move(comps);
    Json children = Json::array();
    for (Transform* child : t.children())
        if (child->sceneObject().IsAlive())
            children.push_back(Serialize(child->sceneObject(), false));
    if (!children.empty()) j["children"] = std::move(children);
    return j;
}

void Baker::Run() {
    std::vector<DataError>& errors = r_.errors;
    auto doc = db_.Doc(path_, errors);
    if (!doc) {
        if (errors.empty()) Error("no file '" + path_ + "'");
        return;
    }
    const Json& source = doc->root;
    // A file with "objects" at its root is a scene with a list of roots; otherwise the root itself
    // is one object, and its pointer is "".
    const bool scene = source.is_object() && source.contains("objects");

    std::shared_ptr<const TemplateAsset> asset;
    std::shared_ptr<const SceneAsset> sceneAsset;
    if (scene) {
        sceneAsset = db_.LoadScene(path_, errors);
        if (!sceneAsset) return;
    } else {
        asset = db_.LoadTemplate(path_, errors);
        if (!asset) return;
    }

    // The engine belongs to the caller, so its flags are put back at the end. The callback set
    // below captures this and must be cleared before the Baker goes away.
    const bool wasEditor = e_.application.isEditor;
    const bool wasPlaying = e_.application.isPlaying;
    e_.application.isEditor = true;
    e_.application.isPlaying = false;
    db_.onInstantiate = [this](SceneObject& obj, const Template& t) {
        templateOf_[&obj] = t.path();
    };
    Builder b(e_, db_);
    std::vector<SceneObject*> roots;
    if (scene) {
        // One root per plan and in the same order, so that roots[i] can be matched with
        // source["objects"][i] below.
        for (const ObjectPlan& p : sceneAsset->roots)
            roots.push_back(b.Add(p, nullptr, sceneAsset->doc));
    } else {
        roots.push_back(b.Add(asset->root, nullptr, asset->doc));
    }
    if (b.Finish(errors)) {
        r_.output = source;
        if (scene) {
            Json& objects = r_.output["objects"];
            // DropBaked cleans children lists only. Baked roots are filtered out further down,
            // after the loop that still needs to skip them by index.
            for (Json& o : objects) DropBaked(o);
            size_t kept = 0;
            for (size_t i = 0; i < roots.size(); ++i) {
                if (IsBaked(source["objects"][i])) {
                    bakedBefore_.emplace_back(roots[i]);
                    continue;
                }
                Walk(source["objects"][i], "/objects/" + std::to_string(kept++), *roots[i]);
            }
            Json keptRoots = Json::array();
            for (Json& o : objects)
                if (!IsBaked(o)) keptRoots.push_back(std::move(o));
            objects = std::move(keptRoots);
        } else {
            DropBaked(r_.output);
            Walk(source, "", *roots[0]);
        }
        // After Walk, which counts the live children and needs the baked ones in place, but before
        // snapshots and tools, so that the tools start without the results of the last bake.
        for (auto& old : bakedBefore_)
            if (old) e_.DestroyImmediate(*old);
        TakeSnapshots();
        RunTools();
        // Must come before the first Writer is used, or a generated id could repeat one from the
        // file.
        CollectIds(r_.output, usedIds_);

        // Ids first (what refers to what), then the text with every id known.
        for (const Made& m : made_) Serialize(*m.root, true);
        // The written values are dropped; writing them makes IdOf give ids to what these fields
        // refer to.
        for (const Tool& t : tools_) {
            auto* tool = dynamic_cast<Bakeable*>(t.component);
            const WriteContext w = Writer();
            for (const std::string& name : tool->BakedFields()) {
                if (const FieldInfo* f = t.type ? t.type->FindField(name) : nullptr)
                    f->write(static_cast<const Component*>(t.component), w);
            }
        }
        // Serialize also counted during the first pass, so the number starts again.
        r_.objects = 0;
        for (const Made& m : made_) {
            Json& node = r_.output[Json::json_pointer(nodes_[m.node].pointer)];
            if (!node.contains("children")) node["children"] = Json::array();
            // Added at the end of the list, which leaves the indices of the file's own children,
            // and so the pointers in nodes_, as they were.
            node["children"].push_back(Serialize(*m.root, true));
        }
        for (const Tool& t : tools_) {
            auto* tool = dynamic_cast<Bakeable*>(t.component);
            const WriteContext w = Writer();
            Json& comp =
                r_.output[Json::json_pointer(nodes_[t.node].pointer)]["components"][t.index];
            for (const std::string& name : tool->BakedFields()) {
                const FieldInfo* f = t.type ? t.type->FindField(name) : nullptr;
                if (f == nullptr) {
                    Error(t.component->TypeName() + " has no field '" + name + "' to bake");
                    continue;
                }
                // Declared fields are written whether or not they changed, unlike the fields
                // WriteBack compares.
                comp[name] = f->write(static_cast<const Component*>(t.component), w);
            }
            for (SceneObject* obj : tool->BakedObjects())
                if (obj != nullptr) WriteBack(*t.component, *obj);
        }
        // Compared with the source including its earlier baked objects, so baking again with an
        // equal result reports no change.
        r_.changed = r_.output != source;
        r_.ok = errors.empty();
        b.Abort();
        // Made objects that have a parent are left to that parent; those without one hang under
        // nothing and are destroyed here.
        for (auto& m : everything_)
            if (m && m->transform().parent() == nullptr) e_.DestroyImmediate(*m);
    }
    db_.onInstantiate = nullptr;
    e_.application.isEditor = wasEditor;
    e_.application.isPlaying = wasPlaying;
}

bool HasTools(const Json& node) {
    if (!node.is_object()) return false;
    if (node.contains("components") && node["components"].is_array()) {
        for (const Json& c : node["components"]) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
            // Unregistered type names are passed over. Templates named by the node are not opened,
            // in line with RunTools, which runs a file's own components only.
            const ComponentType* t = TypeRegistry::Instance().Find(c["type"].get<std::string>());
            if (t != nullptr && t->bakeable) return true;
        }
    }
    if (node.contains("children") && node["children"].is_array())
        for (const Json& c : node["children"])
            if (HasTools(c)) return true;
    return false;
}

}  // namespace

BakeResult BakeFile(Engine& e, AssetDatabase& db, const std::string& path) {
    BakeResult r;
    Baker(e, db, path, r).Run();
    // A failed bake may have filled part of the output. Clearing it keeps a caller from saving
    // half a result, while the errors stay in r.
    if (!r.ok) r.output = Json();
    return r;
}

bool HasEditTimeTools(const Json& fileRoot) {
    // The scene form, told by its list of "objects"; anything else is examined as a single
    // template root.
    if (fileRoot.is_object() && fileRoot.contains("objects") && fileRoot["objects"].is_array()) {
        for (const Json& o : fileRoot["objects"])
            if (HasTools(o)) return true;
        return false;
    }
    return HasTools(fileRoot);
}

}  // namespace engine
