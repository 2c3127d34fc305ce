#pragma once
// Builds compiled object plans into the engine within one creation batch: first every object and
// component, then the field values (so references find any object of the file), then the batch
// closes and the creation calls run. On any error every built object is destroyed before a
// creation call ran.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/ObjectPlan.h"

namespace engine {

class Builder {
public:
    Builder(Engine& e, AssetDatabase& db);
    ~Builder();
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    // A root of the result; null when building stops at once.
    SceneObject* Add(const ObjectPlan& plan, Transform* parent,
                     const std::shared_ptr<const FileDoc>& doc);
    // Reads the fields; false (everything destroyed) after errors. The creation calls run when the
    // builder is destroyed (or at once for Commit).
    bool Finish(std::vector<DataError>& errors);
    // Closes the creation batch now (after a successful Finish).
    void Commit();
    // Destroys what was built, with no creation call.
    void Abort();
    // After a successful Finish and before the creation calls: the problems every DataChecked
    // component finds, each placed at the component in the file that was added, or at the object
    // of that file that instantiates it (a template's component is judged where it is used).
    void Check(std::vector<DataError>& errors) const;
    const std::vector<SceneObject*>& roots() const { return roots_; }

private:
    struct Scope {
        std::shared_ptr<const FileDoc> doc;
        std::map<std::string, SceneObject*, std::less<>> ids;
        bool added = false;  // a file given to Add, not a template it names
    };
    struct Checked {
        Component* component;
        const Scope* scope;
        const std::string* pointer;
    };
    // Where an object of an added file stands in it.
    struct Place {
        const Scope* scope;
        const std::string* pointer;
    };
    struct Read {
        Component* component;
        const ComponentType* type;
        const Json* values;
        Scope* scope;
        const std::string* pointer;
    };
    SceneObject* Build(const ObjectPlan& plan, Transform* parent, Scope& scope);
    void AddComponents(const ObjectPlan& plan, SceneObject& obj, Scope& scope);
    void Error(const Scope& scope, const std::string& pointer, std::string message);

    Engine& e_;
    AssetDatabase& db_;
    std::unique_ptr<Engine::CreationBatch> batch_;
    std::vector<std::unique_ptr<Scope>> scopes_;
    Scope* fileScope_ = nullptr;
    std::vector<Read> reads_;
    std::vector<Checked> checked_;
    std::map<const SceneObject*, Place> places_;
    std::vector<SceneObject*> roots_;
    std::vector<DataError> errors_;
};

}  // namespace engine
