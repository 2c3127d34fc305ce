#pragma once
// The object pool of the current engine: spawning a template re-uses an object despawned from
// the same template when there is one, instead of building a new copy. Pooled objects are
// inactive roots: they take no part in ticks, physics or the usual look-ups. Their components
// hear of it through Component::OnSpawn and OnDespawn, where they reset themselves:
//
//   Coin* coin = engine::Pool::Spawn<Coin>(coinTemplate, position, rotation, &pile.transform());
//   engine::Pool::Despawn(*coin);
#include <cstdint>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeName.h"

namespace engine {

class Template;
class Transform;

class Pool {
public:
    // A copy of t under parent with the template's local placement, active; null (logged) when t
    // is empty or cannot be built. The pool keeps track of it; the engine owns it.
    static SceneObject* Spawn(const Template& t, Transform* parent = nullptr);
    // As above, at a world position and rotation.
    static SceneObject* Spawn(const Template& t, const Vec3& position, const Quat& rotation,
                              Transform* parent = nullptr);
    // The T on the root of a spawned copy; null when the copy cannot be made or its root has no
    // T (logged, and the copy goes back into the pool).
    template <class T>
    static T* Spawn(const Template& t, Transform* parent = nullptr) {
        return Typed<T>(Spawn(t, parent));
    }
    template <class T>
    static T* Spawn(const Template& t, const Vec3& position, const Quat& rotation,
                    Transform* parent = nullptr) {
        return Typed<T>(Spawn(t, position, rotation, parent));
    }
    // Back into its template's pool: deactivated and detached, now or after delay seconds of game
    // time. An object the pool did not make, or one already in the pool, gets a warning only.
    static void Despawn(SceneObject& obj, float delay = 0.0f);
    // Despawns the object c is on.
    static void Despawn(Component& c, float delay = 0.0f) { Despawn(c.sceneObject(), delay); }
    // True while obj was spawned by the pool and is out of it.
    static bool IsSpawned(const SceneObject& obj);
    // How many spawns obj has had; 0 for an object no pool made. A delayed action that keeps it
    // with its object acts only while the two agree, so never on a later life of a pooled object.
    static uint32_t SpawnCount(const SceneObject& obj);
    // Objects waiting in t's pool.
    static int PooledCount(const Template& t);
    // Builds copies of t into its pool until count of them wait there, so that the spawns of the
    // play to come build nothing; a copy built here hears of no spawn before its first one.
    // Returns the number waiting (fewer when t cannot be built).
    static int Prewarm(const Template& t, int count);

private:
    template <class T>
    static T* Typed(SceneObject* obj) {
        if (obj == nullptr) return nullptr;
        if (T* c = obj->GetComponent<T>()) return c;
        Refuse(*obj, TypeNameOf<T>());
        return nullptr;
    }
    static void Refuse(SceneObject& obj, const std::string& type);
};

}  // namespace engine
