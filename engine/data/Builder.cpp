/*
 * Turns compiled plans into live objects in two passes. Add walks a plan, creating objects and
 * components at once but only queuing their values, and Finish then reads the queue in order, when
 * ids can be resolved whatever order the objects were built in. Check can follow a successful
 * Finish, and Commit or the destructor closes the creation batch. The queued entries hold raw
 * pointers into the plans, so a plan must stay alive and unmoved until Finish, and Check if used,
 * are done.
 */
#include "engine/data/Builder.h"

#include <optional>

#include "engine/data/DataCheck.h"
#include "engine/data/Reflect.h"

namespace engine {

Builder::Builder(Engine& e, AssetDatabase& db)
    : e_(e), db_(db), batch_(std::make_unique<Engine::CreationBatch>(e)) {}

// Members are destroyed in reverse order of declaration, which would leave batch_ until after the
// scopes and queues; the explicit reset closes it while they still exist. After Commit or Abort it
// is already null and this does nothing.
Builder::~Builder() {
    batch_.reset();
}

void Builder::Error(const Scope& scope, const std::string& pointer, std::string message) {
    errors_.push_back(DataError{scope.doc->path, pointer, 0, 0, std::move(message)});
}

SceneObject* Builder::Add(const ObjectPlan& plan, Transform* parent,
                          const std::shared_ptr<const FileDoc>& doc) {
    // The roots of one file share its ids.
    if (fileScope_ == nullptr || fileScope_->doc != doc) {
        // Only the previous Add's document is compared, so roots of one file must be added in a
        // row to share ids. Scopes are held by unique_ptr because queued entries keep their
        // addresses while the vector grows.
        scopes_.push_back(std::make_unique<Scope>());
        scopes_.back()->doc = doc;
        scopes_.back()->added = true;
        fileScope_ = scopes_.back().get();
    }
    SceneObject* obj = Build(plan, parent, *fileScope_);
    roots_.push_back(obj);
    return obj;
}

// Builds one object and, by recursion, its subtree. For an instance the template's root is built
// first and the plan's own settings go on top, each only when given, so the template's value stays
// otherwise. The same object can then be known by one id in the template's scope and by another in
// the scope of the instantiating file.
SceneObject* Builder::Build(const ObjectPlan& plan, Transform* parent, Scope& scope) {
    SceneObject* obj = nullptr;
    if (plan.instanceOf) {
        // The template's own ids and references live in a scope of their own.
        scopes_.push_back(std::make_unique<Scope>());
        Scope& inner = *scopes_.back();
        inner.doc = plan.instanceOf->doc;
        obj = Build(plan.instanceOf->root, parent, inner);
        if (plan.name) obj->name = *plan.name;
    } else {
        obj = &e_.CreateObject(plan.name ? *plan.name : std::string("New Game Object"), parent);
    }
    if (plan.tag) obj->SetTag(*plan.tag);
    if (plan.layer) obj->SetLayer(*plan.layer);
    Transform& t = obj->transform();
    if (plan.position) t.SetLocalPosition(*plan.position);
    if (plan.rotation) t.SetLocalRotation(*plan.rotation);
    if (plan.scale) t.SetLocalScale(*plan.scale);
    if (plan.kept) obj->SetKeptAcrossLoads(true);
    if (!plan.id.empty()) scope.ids[plan.id] = obj;
    // Objects that come from inside a template get no place of their own; an instance's root does,
    // as the file's plan stands for it. Check relies on this gap.
    if (scope.added) places_[obj] = {&scope, &plan.pointer};

    AddComponents(plan, *obj, scope);
    for (const ObjectPlan& child : plan.children) Build(child, &t, scope);

    // Override reads are queued after those of the template, so they win: if the template gives a
    // field 3 and the override 5, Finish reads 3 and then 5. They carry the outer scope, so their
    // references use ids of the instantiating file. Running after the children are built lets
    // childPath find them.
    for (const OverridePlan& o : plan.overrides) {
        SceneObject* target = obj;
        if (!o.childPath.empty()) {
            Transform* found = t.Find(o.childPath);
            if (found == nullptr) {
                Error(scope, o.pointer, "the template has no child '" + o.childPath + "'");
                continue;
            }
            target = &found->sceneObject();
        }
        Component* c = o.type->FindOn(*target);
        if (c == nullptr) {
            Error(scope, o.pointer,
                  "object '" + target->name + "' of the template has no " + o.type->name +
                      " component");
            continue;
        }
        reads_.push_back({c, o.type, o.values, &scope, &o.pointer});
    }
    if (plan.active) obj->SetActive(*plan.active);
    return obj;
}

void Builder::AddComponents(const ObjectPlan& plan, SceneObject& obj, Scope& scope) {
    for (const ComponentPlan& cp : plan.components) {
        std::unique_ptr<Component> c = cp.type->create();
        Component& added = obj.AddComponent(std::move(c));
        // The values wait in the queue because a reference may name an object that is not built
        // yet.
        reads_.push_back({&added, cp.type, cp.values, &scope, &cp.pointer});
        if (dynamic_cast<DataChecked*>(&added) != nullptr)
            checked_.push_back({&added, &scope, &cp.pointer});
    }
}

// Keeps going after an error so that one call reports the problems of all queued reads, together
// with those Build recorded. On failure Abort also empties roots().
bool Builder::Finish(std::vector<DataError>& errors) {
    for (const Read& r : reads_) {
        ReadContext c;
        c.file = r.scope->doc->path;
        c.base = *r.pointer;
        c.assets = &db_;
        Scope* scope = r.scope;
        c.resolve = [scope](std::string_view id) -> SceneObject* {
            auto it = scope->ids.find(id);
            return it == scope->ids.end() ? nullptr : it->second;
        };
        // A field whose name is taken by the entry's own keys ("type") is given inside
        // "fields": {"type": "MoneyText", "fields": {"type": "LevelMoney"}}.
        const Json& entry = *r.values;
        const Json* nested = nullptr;
        if (entry.contains("fields") && entry["fields"].is_object() &&
            r.type->FindField("fields") == nullptr) {
            // Only when the type has no real field called "fields"; otherwise the key is read as
            // that field.
            nested = &entry["fields"];
        }
        for (const Json* values : {&entry, nested}) {
            if (values == nullptr) continue;
            const Json& v = *values;
            std::optional<ReadContext::Step> into;
            // Adds "fields" to the error position for the nested pass, so a bad nested "type" is
            // reported at base + "/fields/type".
            if (values == nested) into.emplace(c, "fields");
            for (auto it = v.begin(); it != v.end(); ++it) {
                const std::string& k = it.key();
                // The entry's own "type" is skipped, while a "type" inside the nested object is
                // read as an ordinary field.
                if (values == &entry && (k == "type" || (nested != nullptr && k == "fields")))
                    continue;
                ReadContext::Step s(c, k);
                // Handled before the field lookup, so this key reaches SetEnabled and not a field
                // of that name.
                if (k == "enabled") {
                    bool enabled = true;
                    FieldTraits<bool>::Read(enabled, it.value(), c);
                    r.component->SetEnabled(enabled);
                    continue;
                }
                const FieldInfo* f = r.type->FindField(k);
                if (f == nullptr) {
                    c.Error(r.type->name + " has no field '" + k + "'");
                    continue;
                }
                try {
                    f->read(static_cast<Component*>(r.component), it.value(), c);
                } catch (const std::exception& ex) {
                    c.Error(r.type->name + "." + k + " refused the value: " + ex.what());
                }
            }
        }
        for (auto& e : c.errors) errors_.push_back(std::move(e));
    }
    reads_.clear();
    if (errors_.empty()) return true;
    db_.Locate(errors_);
    errors.insert(errors.end(), errors_.begin(), errors_.end());
    errors_.clear();
    Abort();
    return false;
}

void Builder::Check(std::vector<DataError>& errors) const {
    std::vector<DataError> found;
    for (const Checked& c : checked_) {
        std::vector<std::string> problems;
        try {
            // The cast cannot give null, since AddComponents queues only components that passed
            // the same cast.
            dynamic_cast<const DataChecked*>(c.component)->CheckData(problems);
        } catch (const std::exception& ex) {
            problems.push_back(std::string("its check failed: ") + ex.what());
        }
        if (problems.empty()) continue;
        const Scope* scope = c.scope;
        const std::string* pointer = c.pointer;
        // A component from a template is reported where the template is used: the walk goes up
        // from its object to the first one with a place. With an instance root R and a template
        // child C, C has no place, so the problem lands on R's pointer.
        if (!scope->added) {
            for (const Transform* t = &c.component->transform(); t != nullptr; t = t->parent()) {
                auto at = places_.find(&t->sceneObject());
                if (at == places_.end()) continue;
                scope = at->second.scope;
                pointer = at->second.pointer;
                break;
            }
        }
        for (const std::string& p : problems)
            found.push_back(
                DataError{scope->doc->path, *pointer, 0, 0, DataProblemText(*c.component, p)});
    }
    db_.Locate(found);
    errors.insert(errors.end(), found.begin(), found.end());
}

void Builder::Commit() {
    batch_.reset();
}

// The batch is cancelled before the objects go, so that closing it at the end runs no creation
// call for them. checked_ and places_ are cleared first because they point at those objects. A
// second call finds no roots and no batch and does nothing.
void Builder::Abort() {
    checked_.clear();
    places_.clear();
    if (batch_) batch_->Cancel();
    for (SceneObject* root : roots_) {
        if (root != nullptr && root->IsAlive()) e_.DestroyImmediate(*root);
    }
    roots_.clear();
    batch_.reset();
}

}  // namespace engine
