#pragma once
// Base of every behaviour. The engine owns components and calls their lifecycle:
// OnCreate, OnEnable, Start (once, before the first Update), Update, FixedUpdate, LateUpdate,
// trigger and collision contacts, OnDisable, OnDestroy, OnValidate and OnGUI; the pool adds
// OnSpawn and OnDespawn.
// Only components that are enabled on an object active in the hierarchy get ticks.
#include <string>
#include <vector>

#include "engine/core/InlineList.h"
#include "engine/core/ObjectIndex.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {

// What the component look-ups hand back: a loop over an object's components allocates nothing
// up to this many.
template <class T>
using ComponentList = InlineList<T*, 16>;

class Engine;
class SceneObject;
class Transform;
class Collider;
struct Collision;

class Component : public Object {
public:
    ~Component() override;

    SceneObject& sceneObject() const { return *object_; }
    Transform& transform() const;
    Engine& engine() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    bool enabled() const { return enabled_; }
    // Calls OnEnable/OnDisable when the component is on an active object.
    void SetEnabled(bool e);
    bool isActiveAndEnabled() const;
    // The bare class name, used in messages and by the registry.
    virtual std::string TypeName() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    ComponentList<T> GetComponentsInChildren(bool includeInactive = false) const;

    // Runs the routine until its first wait; it then lives until it ends, is stopped, or the owner
    // is destroyed or deactivated. Refused with a warning on an inactive object.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // Lifecycle, called by the engine only.
    // Just before OnCreate, for a base class that must act first whatever its subclasses do: it
    // overrides this as final. A component whose object this destroys gets no OnCreate.
    virtual void OnPreCreate() {}
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The empty ticks note that they are empty, so the engine stops calling them: most
    // components (bodies, colliders, renderers) override none.
    virtual void Update() { idleTicks_ |= kIdleUpdate; }
    virtual void FixedUpdate() { idleTicks_ |= kIdleFixedUpdate; }
    virtual void LateUpdate() { idleTicks_ |= kIdleLateUpdate; }
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnValidate() {}
    virtual void OnGUI() { idleTicks_ |= kIdleOnGUI; }
    // The object pool's calls to a pooled object's created components (its children's too, active
    // or not): OnSpawn once the object is placed and active, OnDespawn before it is deactivated.
    // A pooled object resets itself here rather than relying on OnEnable and OnDisable.
    virtual void OnSpawn() {}
    virtual void OnDespawn() {}

    bool created() const { return created_; }
    bool started() const { return started_; }

protected:
    Component() = default;

    static constexpr uint8_t kIdleUpdate = 1, kIdleFixedUpdate = 2, kIdleLateUpdate = 4,
                             kIdleOnGUI = 8;
    // Not started, disabled or inactive: no tick at all until the engine clears it.
    static constexpr uint8_t kTicksOff = 16;

private:
    friend class Engine;
    friend class SceneObject;
    friend class ObjectIndex;
    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool creating_ = false;  // in OnPreCreate
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool destroying_ = false;
    bool isTransform_ = false;
    uint8_t idleTicks_ = 0;       // the kIdle… ticks this class does not override, and kTicksOff
    int32_t tickIndex_ = -1;      // place in the engine's tick list
    int32_t singletonSlot_ = -1;  // the engine's singleton slot this fills
    uint64_t serial_ = 0;         // creation order
    ObjectIndex::Bucket* bucket_ = nullptr;
};

}  // namespace engine
