#pragma once
// A trigger gate with a sign (x3, -2, /4) that multiplies, thins out or reduces the objects of one
// tag passing through it. Each object is handled once per gate; copies are made one per frame at
// most, delayBetweenSpawns apart, around the gate in the plane of the pivot's right and up axes.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/ReflectFwd.h"

namespace engine {
class Collider;
}

namespace TamselTemplate::Helper {

class OperatorGate : public engine::Component {
public:
    enum class Operations { Subtraction = 0, Multiply = 1, Division = 2 };

    static void Reflect(engine::Reflector<OperatorGate>& r);

    // "operator" in data.
    Operations operator_ = Operations::Subtraction;
    // The sign: any component on an object that carries a text target (the text controller).
    engine::Ref<engine::Component> textController;
    std::string Tag;
    int value = 1;
    engine::Vec2 spawnRadius{0.5f, 1.0f};
    engine::Ref<engine::Transform> spawnPivot;
    float delayBetweenSpawns = 0.2f;

    bool willSpawn() const { return operator_ == Operations::Multiply; }
    void Multiply(engine::SceneObject& obj);
    void Divide(engine::SceneObject& obj);
    void Subtract(engine::SceneObject& obj);
    void SpawnObject(engine::SceneObject& obj);

    // Objects that passed, and every copy made; entries of destroyed objects stay.
    const std::vector<engine::Ref<engine::SceneObject>>& ignoredObjects() const {
        return _ignoredObjects;
    }
    size_t queuedCopies() const { return _spawnQueue.size(); }

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    bool Ignored(const engine::SceneObject& obj) const;

    std::vector<engine::Ref<engine::SceneObject>> _ignoredObjects;
    std::map<Operations, std::string> _operationSigns{
        {Operations::Division, "/"}, {Operations::Subtraction, "-"}, {Operations::Multiply, "x"}};
    std::deque<engine::Ref<engine::SceneObject>> _spawnQueue;
    int _divisionCounter = 0;
    float _spawnTimer = 0.0f;
    int _subtractCounter = 0;
};

ENGINE_ENUM(OperatorGate::Operations, Subtraction, Multiply, Division)

}  // namespace TamselTemplate::Helper
