/*
 * Applies a multiply, divide or subtract rule to tagged objects that enter the trigger.
 * OnTriggerEnter filters them and calls the operation; dividing and subtracting destroy objects
 * there and then, while multiplying only queues copies. Update works the queue off through
 * SpawnObject. The list of ignored objects ties both halves together, since it holds handled
 * objects as well as copies.
 */
#include "template/helper/OperatorGate.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "template/helper/TextTarget.h"

namespace TamselTemplate::Helper {

void OperatorGate::Start() {
    if (!textController) return;
    // The reference may be the text target itself or another component on the same object, so the
    // cast is tried first and the lookup second.
    auto* sign = dynamic_cast<TextTarget*>(textController.Get());
    if (sign == nullptr) sign = textController->sceneObject().GetComponent<TextTarget>();
    if (sign != nullptr) sign->UpdateText(_operationSigns[operator_] + std::to_string(value));
}

bool OperatorGate::Ignored(const engine::SceneObject& obj) const {
    return std::any_of(_ignoredObjects.begin(), _ignoredObjects.end(),
                       [&](const engine::Ref<engine::SceneObject>& r) { return r.Get() == &obj; });
}

void OperatorGate::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag(Tag)) return;
    engine::SceneObject& obj = other.sceneObject();
    // Without this test a copy that appears inside the trigger would be multiplied again, and so
    // on without end.
    if (Ignored(obj)) return;
    switch (operator_) {
        case Operations::Multiply:
            Multiply(obj);
            break;
        case Operations::Division:
            Divide(obj);
            break;
        case Operations::Subtraction:
            Subtract(obj);
            break;
    }
    _ignoredObjects.emplace_back(&obj);
}

void OperatorGate::Multiply(engine::SceneObject& obj) {
    // The original counts as one of the value objects, so x3 queues two copies and x1 queues none.
    for (int i = 0; i < value - 1; ++i) _spawnQueue.emplace_back(&obj);
}

void OperatorGate::Divide(engine::SceneObject& obj) {
    // Lets the last of each group of value objects through. With /3 the first two are destroyed
    // and raise the counter to 2; the third matches 2 + 1, survives and resets it.
    if (value == _divisionCounter + 1) {
        _divisionCounter = 0;
        return;
    }
    engine().Destroy(obj);
    ++_divisionCounter;
}

void OperatorGate::Subtract(engine::SceneObject& obj) {
    // The first value objects are destroyed; once the counter reaches value, later ones pass
    // untouched.
    if (_subtractCounter >= value) return;
    engine().Destroy(obj);
    ++_subtractCounter;
}

void OperatorGate::Update() {
    // The frame that brings the timer to zero still returns, so the copy comes one frame later:
    // with a delay of 0.5 and frames of 0.25, every third frame spawns.
    if (_spawnTimer > 0.0f) {
        _spawnTimer = std::max(0.0f, _spawnTimer - engine().time.deltaTime);
        return;
    }
    // An object destroyed before its turn leaves nothing to copy: its entries are dropped.
    while (!_spawnQueue.empty() && !_spawnQueue.front()) _spawnQueue.pop_front();
    if (_spawnQueue.empty()) return;
    engine::SceneObject& obj = *_spawnQueue.front();
    // The reference obj names the scene object and not the queue entry, so it outlives the pop.
    _spawnQueue.pop_front();
    SpawnObject(obj);
    _spawnTimer = delayBetweenSpawns;
}

void OperatorGate::SpawnObject(engine::SceneObject& obj) {
    if (!spawnPivot) {
        engine::Log::Error("There is no spawn pivot assigned for reference.");
        return;
    }
    engine::Random& random = engine().random;
    const float d = random.Range(spawnRadius.x, spawnRadius.y);
    const engine::Vec2 dir2 = random.InsideUnitCircle();
    // Normalizing leaves d alone to set the distance, so copies fall in the ring between
    // spawnRadius.x and spawnRadius.y.
    const engine::Vec3 dir = engine::math::Normalize(engine::Vec3(dir2.x, dir2.y, 0.0f));
    const engine::Vec3 offset = d * (dir.x * spawnPivot->right() + dir.y * spawnPivot->up());
    // Copies stand beside the gate under its own parent, so that they go with the level that
    // made them rather than outlive it at the scene's root.
    engine::SceneObject* copy = engine::Instantiate(
        obj, transform().position() + offset, obj.transform().rotation(), transform().parent());
    if (copy != nullptr) _ignoredObjects.emplace_back(copy);
}

void OperatorGate::Reflect(engine::Reflector<OperatorGate>& r) {
    using C = OperatorGate;
    // The registered name lacks the underscore, which the member needs because operator is a C++
    // keyword.
    r.Field("operator", &C::operator_);
    r.Field("textController", &C::textController);
    r.Field("Tag", &C::Tag);
    r.Field("value", &C::value);
    r.Field("spawnRadius", &C::spawnRadius);
    r.Field("spawnPivot", &C::spawnPivot);
    r.Field("delayBetweenSpawns", &C::delayBetweenSpawns);
}

}  // namespace TamselTemplate::Helper

ENGINE_REFLECT(TamselTemplate::Helper::OperatorGate)
