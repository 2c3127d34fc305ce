#pragma once
// The object pool of the current engine: spawning a template re-uses an object despawned from
// the same template when there is one, instead of building a new copy. Pooled objects are
// inactive roots: they take no part in ticks, physics or the usual look-ups.
#include "engine/core/Math.h"

namespace engine {

class SceneObject;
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
    // Back into its template's pool: deactivated and detached, now or after delay seconds of game
    // time. An object the pool did not make, or one already in the pool, gets a warning only.
    static void Despawn(SceneObject& obj, float delay = 0.0f);
    // True while obj was spawned by the pool and is out of it.
    static bool IsSpawned(const SceneObject& obj);
    // Objects waiting in t's pool.
    static int PooledCount(const Template& t);
};

}  // namespace engine
