/*
 * Forwards the static Gizmos calls to the current engine's GizmoWorld, which stamps its one shared
 * colour into each shape as it is added. Collect rebuilds the list by running the drawers in turn,
 * so a shape added outside it lasts only until the next Collect.
 */
#include "engine/render/Gizmos.h"

#include "engine/core/Engine.h"

namespace engine {

namespace {
GizmoWorld& World() {
    return Engine::Current().GetService<GizmoWorld>();
}
}  // namespace

void GizmoWorld::Collect() {
    shapes_.clear();
    // Authoring only: a walk over every component is cheap enough here.
    for (Component* c : engine().FindObjectsOfType<Component>()) {
        // GizmoDrawer is not derived from Component, so this cross-cast picks out the drawers by
        // their dynamic type.
        auto* d = dynamic_cast<GizmoDrawer*>(c);
        if (d == nullptr || !c->enabled()) continue;
        color = Color::White();
        engine().SafeCall(c, "OnDrawGizmos", [&] { d->OnDrawGizmos(); });
    }
    // Without this, the last drawer's colour would carry over to shapes added after the walk.
    color = Color::White();
}

void GizmoWorld::Add(GizmoShape::Kind kind, const Vec3& center, float radius) {
    shapes_.push_back({kind, center, radius, color});
}

void GizmoWorld::AddLine(const Vec3& from, const Vec3& to) {
    shapes_.push_back({GizmoShape::Kind::Line, from, 0.0f, color, to});
}

Color Gizmos::color() {
    return World().color;
}
void Gizmos::SetColor(const Color& c) {
    World().color = c;
}
void Gizmos::DrawSphere(const Vec3& center, float radius) {
    World().Add(GizmoShape::Kind::Sphere, center, radius);
}
void Gizmos::DrawWireSphere(const Vec3& center, float radius) {
    World().Add(GizmoShape::Kind::WireSphere, center, radius);
}

void Gizmos::DrawLine(const Vec3& from, const Vec3& to) {
    World().AddLine(from, to);
}
void Gizmos::DrawRay(const Vec3& from, const Vec3& direction) {
    World().AddLine(from, from + direction);
}

}  // namespace engine
