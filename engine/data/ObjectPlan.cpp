/*
 * Checks the JSON of objects and scenes and turns it into ObjectPlan trees. One Compiler walks a
 * document from its root object or objects, adding every problem to a shared error list and going
 * on where it can, so one run reports many mistakes. Nested templates come from the AssetSource,
 * and their errors, size and height are merged into the current run. The plans hold pointers into
 * the document's Json, so the document must outlive them unchanged.
 */
#include "engine/data/ObjectPlan.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "engine/data/FieldTraits.h"

namespace engine {

namespace {

class Compiler {
public:
    // The base is the nesting level at which the compiled root stands, above 0 for a template used
    // inside other objects. Depths passed to Object start again at 0.
    Compiler(const FileDoc& doc, AssetSource& assets, std::vector<DataError>& errors, int base)
        : doc_(doc), assets_(assets), errors_(errors), base_(base) {}

    int height() const { return height_; }

    // Fills out from node and recurses into children. A bad key is reported and skipped while the
    // rest is still checked, so out can be partly filled on failure. The count is shared by all
    // objects of the run, nested templates included.
    bool Object(const Json& node, const std::string& ptr, ObjectPlan& out, int depth,
                size_t& count) {
        // The list may already hold errors of earlier objects, so success is judged by whether it
        // has grown since here.
        size_t before = errors_.size();
        out.pointer = ptr;
        // The object limit has been reported once; the remaining objects return without adding
        // more errors.
        if (tooMany_) return false;
        // Base and depth together measure the nesting across files, so a chain of templates is
        // stopped just like deep children within one file.
        if (base_ + depth > kMaxNestingDepth) {
            Error(ptr, fmt::format("objects nest deeper than {} levels", kMaxNestingDepth));
            return false;
        }
        if (!node.is_object()) {
            Error(ptr, fmt::format("expected an object description, got {}", JsonKindName(node)));
            return false;
        }
        height_ = std::max(height_, depth);
        if (!Count(ptr, count, 1)) return false;
        for (auto it = node.begin(); it != node.end(); ++it) {
            const std::string& k = it.key();
            const Json& v = it.value();
            std::string p = Child(ptr, k);
            if (k == "id") {
                if (!v.is_string() || v.get_ref<const std::string&>().empty()) {
                    Error(p, "expected a non-empty id string");
                    continue;
                }
                out.id = v.get<std::string>();
                // The set lives as long as the Compiler, so in a scene an id must be unique across
                // all root objects and their children.
                if (!ids_.insert(out.id).second) Error(p, "duplicate id '" + out.id + "'");
            } else if (k == "name" || k == "tag") {
                if (!v.is_string()) {
                    Error(p, fmt::format("expected a string, got {}", JsonKindName(v)));
                    continue;
                }
                (k == "name" ? out.name : out.tag) = v.get<std::string>();
            } else if (k == "layer") {
                // Read as 64 bits before the range test: 4294967296 cut to an int would be 0 and
                // pass. A fractional form such as 3.0 is not an integer to Json and is refused.
                if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 31) {
                    Error(p, "expected a layer number in 0..31");
                    continue;
                }
                out.layer = v.get<int>();
            } else if (k == "baked") {
                // Made by an edit-time tool (fanus bake); built like any other object.
                if (!v.is_boolean())
                    Error(p, fmt::format("expected true or false, got {}", JsonKindName(v)));
            } else if (k == "active" || k == "kept") {
                if (!v.is_boolean()) {
                    Error(p, fmt::format("expected true or false, got {}", JsonKindName(v)));
                    continue;
                }
                if (k == "active") {
                    out.active = v.get<bool>();
                } else {
                    out.kept = v.get<bool>();
                }
            } else if (k == "transform") {
                TransformValues(v, p, out);
            } else if (k == "components") {
                Components(v, p, out);
            } else if (k == "children") {
                if (!v.is_array()) {
                    Error(p, fmt::format("expected an array of objects, got {}", JsonKindName(v)));
                    continue;
                }
                // Sized once before the recursion, so the references to its elements stay valid
                // while they are filled.
                out.children.resize(v.size());
                for (size_t i = 0; i < v.size(); ++i)
                    Object(v[i], p + "/" + std::to_string(i), out.children[i], depth + 1, count);
            } else if (k == "template") {
                std::vector<DataError> errs;
                // The template's root stands one level below this object.
                const int level = base_ + depth + 1;
                if (v.is_string()) {
                    // The level goes along, so the template's own nesting is measured from where
                    // it is used.
                    out.instanceOf = assets_.LoadTemplate(v.get<std::string>(), errs, level);
                    // Null without any error is taken to mean that the file does not exist.
                    if (!out.instanceOf && errs.empty())
                        Error(p, "missing file '" + v.get<std::string>() + "'");
                } else if (v.is_object()) {
                    out.instanceOf = assets_.InlineTemplate(v, doc_.path, p, errs, level);
                } else {
                    Error(p, fmt::format("expected a template path or object, got {}",
                                         JsonKindName(v)));
                }
                bool elsewhere = false;
                for (auto& e : errs) {
                    if (e.file.empty()) {  // about the naming itself (a cycle)
                        Error(p, std::move(e.message));
                        continue;
                    }
                    // Notes whether a problem lies in another file. A template named by path then
                    // gets one more error at the place that names it, which shows the reader how
                    // this file is affected.
                    elsewhere = elsewhere || e.file != doc_.path;
                    // Once each: a broken template named from many places, through many files,
                    // would otherwise multiply its errors with every level.
                    if (taken_.insert(e.file + '\n' + e.pointer + '\n' + e.message).second)
                        errors_.push_back(std::move(e));
                }
                if (elsewhere && v.is_string())
                    Error(p, "template '" + v.get<std::string>() + "' has errors");
                // The instance is the template's root, counted once above.
                if (out.instanceOf) {
                    // At depth 2 a template of height 3 has its root at 3 and its deepest object
                    // at 6. For the count, a template of 5 objects adds 4 to the one counted for
                    // this object.
                    height_ = std::max(height_, depth + 1 + out.instanceOf->height);
                    if (!Count(p, count, out.instanceOf->objectCount - 1)) return false;
                }
            } else if (k != "set") {
                Error(p,
                      "unknown object key '" + k +
                          "' (expected id, name, tag, layer, active, kept, transform, components, "
                          "children, template, set, baked)");
            }
        }
        // Handled after the loop, which lets the key pass, so it does not matter whether "set" is
        // written before or after "template".
        if (node.contains("set"))
            Overrides(node["set"], ptr + "/set", node.contains("template"), out);
        return errors_.size() == before;
    }

    void Error(const std::string& ptr, std::string message) {
        errors_.push_back(DataError{doc_.path, ptr, 0, 0, std::move(message)});
    }

private:
    // Adds n objects to count; false (with one error) past the limit.
    bool Count(const std::string& ptr, size_t& count, size_t n) {
        // The first call that passes the limit reports it and sets tooMany_, which ends the walk
        // quietly for later objects.
        count += n;
        if (count <= kMaxObjects) return true;
        Error(ptr, fmt::format("describes more than {} objects (nested templates included)",
                               kMaxObjects));
        tooMany_ = true;
        return false;
    }

    // Goes through AppendPointerToken instead of joining the text, since an override key such as
    // "arm/Light" holds a slash that LocatePointer would take for a separator unless it is written
    // as ~1.
    static std::string Child(const std::string& ptr, std::string_view key) {
        std::string out = ptr;
        AppendPointerToken(out, key);
        return out;
    }

    // Field readers report into the context's own list, with ptr as the base of their pointers.
    // Take must follow, or those errors are lost.
    ReadContext Context(const std::string& ptr) {
        ReadContext c;
        c.file = doc_.path;
        c.base = ptr;
        c.assets = &assets_;
        return c;
    }
    void Take(ReadContext& c) {
        for (auto& e : c.errors) errors_.push_back(std::move(e));
    }

    void TransformValues(const Json& v, const std::string& p, ObjectPlan& out) {
        if (!v.is_object()) {
            Error(p, fmt::format("expected a transform object, got {}", JsonKindName(v)));
            return;
        }
        ReadContext c = Context(p);
        for (auto it = v.begin(); it != v.end(); ++it) {
            // Lives for one turn of the loop, so what is reported meanwhile belongs to this key.
            ReadContext::Step s(c, it.key());
            if (it.key() == "position" || it.key() == "scale") {
                Vec3 x = it.key() == "scale" ? Vec3(1.0f) : Vec3(0.0f);
                size_t before = c.errors.size();
                FieldTraits<Vec3>::Read(x, it.value(), c);
                // Read into a local and stored only when the reader added no error, so a bad value
                // leaves the plan's own value in place.
                if (c.errors.size() == before) (it.key() == "scale" ? out.scale : out.position) = x;
            } else if (it.key() == "rotation") {
                Quat q = math::Identity();
                size_t before = c.errors.size();
                FieldTraits<Quat>::Read(q, it.value(), c);
                if (c.errors.size() == before) out.rotation = q;
            } else {
                c.Error("unknown transform key '" + it.key() +
                        "' (expected position, rotation, scale)");
            }
        }
        Take(c);
    }

    // Null means the problem has been reported already; callers just skip the entry.
    const ComponentType* TypeAt(const Json& typeValue, const std::string& p) {
        if (!typeValue.is_string()) {
            Error(p,
                  fmt::format("expected a component type name, got {}", JsonKindName(typeValue)));
            return nullptr;
        }
        const ComponentType* t =
            TypeRegistry::Instance().Find(typeValue.get_ref<const std::string&>());
        if (t == nullptr)
            Error(p, TypeRegistry::Instance().NotFound(typeValue.get_ref<const std::string&>()));
        return t;
    }

    void Components(const Json& v, const std::string& p, ObjectPlan& out) {
        if (!v.is_array()) {
            Error(p, fmt::format("expected an array of components, got {}", JsonKindName(v)));
            return;
        }
        for (size_t i = 0; i < v.size(); ++i) {
            std::string cp = p + "/" + std::to_string(i);
            const Json& c = v[i];
            if (!c.is_object()) {
                Error(cp, fmt::format("expected a component object, got {}", JsonKindName(c)));
                continue;
            }
            // Must come before the lookup: on a const Json, operator[] requires the key to exist.
            if (!c.contains("type")) {
                Error(cp, "component has no \"type\"");
                continue;
            }
            const ComponentType* t = TypeAt(c["type"], cp + "/type");
            // Keeps the address of the JSON object, not a copy. The fields in it are not checked
            // here.
            if (t != nullptr) out.components.push_back({t, &c, cp});
        }
    }

    // Checked even when the template itself failed, without repeating that failure.
    void Overrides(const Json& v, const std::string& p, bool hasTemplate, ObjectPlan& out) {
        if (!hasTemplate) {
            Error(p, "\"set\" is only allowed with \"template\"");
            return;
        }
        if (!v.is_object()) {
            Error(p, fmt::format("expected an object of overrides, got {}", JsonKindName(v)));
            return;
        }
        for (auto it = v.begin(); it != v.end(); ++it) {
            std::string op = Child(p, it.key());
            // "Type" or "child/path/Type".
            const std::string& key = it.key();
            // Split at the last slash: "arm/hand/Light" gives the child path "arm/hand" and the
            // type Light, while plain "Light" gives an empty path. Whether the child exists is not
            // checked here.
            size_t slash = key.rfind('/');
            std::string child = slash == std::string::npos ? "" : key.substr(0, slash);
            std::string type = slash == std::string::npos ? key : key.substr(slash + 1);
            const ComponentType* t = TypeRegistry::Instance().Find(type);
            if (t == nullptr) {
                Error(op, TypeRegistry::Instance().NotFound(type));
                continue;
            }
            if (!it.value().is_object()) {
                Error(op, fmt::format("expected an object of field values, got {}",
                                      JsonKindName(it.value())));
                continue;
            }
            out.overrides.push_back({child, t, &it.value(), op});
        }
    }

    const FileDoc& doc_;
    AssetSource& assets_;
    std::vector<DataError>& errors_;
    // Ids seen so far in this run.
    std::set<std::string> ids_;
    std::set<std::string> taken_;  // errors of other files already added
    const int base_;
    // The deepest level reached below the compiled root, templates included; 0 for an object
    // without children.
    int height_ = 0;
    bool tooMany_ = false;
};

}  // namespace

// Compiles one object standing at nesting level depth. The size is written even when compilation
// fails and then covers only what was reached. Errors are appended, and those already in the list
// do not affect the result.
bool CompileObject(const FileDoc& doc, const Json& node, const std::string& pointer,
                   AssetSource& assets, ObjectPlan& out, std::vector<DataError>& errors,
                   PlanSize* size, int depth) {
    Compiler c(doc, assets, errors, depth);
    size_t count = 0;
    bool ok = c.Object(node, pointer, out, 0, count);
    if (size != nullptr) *size = PlanSize{count, c.height()};
    return ok;
}

std::shared_ptr<const SceneAsset> CompileScene(std::shared_ptr<const FileDoc> doc,
                                               AssetSource& assets,
                                               std::vector<DataError>& errors) {
    size_t before = errors.size();
    auto scene = std::make_shared<SceneAsset>();
    scene->path = doc->path;
    // The scene shares ownership of the document, which keeps the Json its plans point into alive.
    scene->doc = doc;
    const Json& root = doc->root;
    // One Compiler serves all roots, so ids, the object limit and the record of template errors
    // span the whole scene.
    Compiler c(*doc, assets, errors, 0);
    // Nothing below works on another kind of value, so this is the one problem that ends the check
    // early.
    if (!root.is_object()) {
        c.Error("", fmt::format("expected a scene object {{\"objects\": [...]}}, got {}",
                                JsonKindName(root)));
        return nullptr;
    }
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it.key() != "objects")
            c.Error("/" + it.key(), "unknown scene key '" + it.key() + "' (expected objects)");
    }
    if (!root.contains("objects")) {
        c.Error("", "scene has no \"objects\"");
    } else if (!root["objects"].is_array()) {
        c.Error("/objects",
                fmt::format("expected an array of objects, got {}", JsonKindName(root["objects"])));
    } else {
        const Json& objs = root["objects"];
        scene->roots.resize(objs.size());
        for (size_t i = 0; i < objs.size(); ++i)
            c.Object(objs[i], "/objects/" + std::to_string(i), scene->roots[i], 0,
                     scene->objectCount);
    }
    // The results of the single Object calls are not needed: each failure has left an error in the
    // list, and one is enough to withhold the scene.
    if (errors.size() != before) return nullptr;
    return scene;
}

}  // namespace engine
