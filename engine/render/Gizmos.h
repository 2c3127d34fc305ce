#pragma once
// Debug drawing for the authoring view: components that implement GizmoDrawer describe shapes in
// OnDrawGizmos, in the colour that Gizmos::color holds at each call. GizmoWorld::Collect gathers
// them; the window does not draw them.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Service.h"

namespace engine {

// A component that draws gizmos.
class GizmoDrawer {
public:
    virtual ~GizmoDrawer() = default;
    virtual void OnDrawGizmos() = 0;
};

struct GizmoShape {
    enum class Kind { Sphere, WireSphere, Line };
    Kind kind = Kind::WireSphere;
    // A line's start.
    Vec3 center{0.0f};
    float radius = 0.0f;
    Color color = Color::White();
    // A line's end.
    Vec3 end{0.0f};
};

class GizmoWorld final : public Service {
public:
    explicit GizmoWorld(Engine& e) : Service(e, ServiceOrder::Gizmos) {}

    // The colour of the next shapes.
    Color color = Color::White();
    // Replaces the shapes with those of every enabled drawer on an active object, in creation
    // order; the colour is white at the start of each drawer.
    void Collect();
    const std::vector<GizmoShape>& shapes() const { return shapes_; }
    void Add(GizmoShape::Kind kind, const Vec3& center, float radius);
    void AddLine(const Vec3& from, const Vec3& to);

private:
    std::vector<GizmoShape> shapes_;
};

// Static access to the current engine's gizmos.
class Gizmos {
public:
    static Color color();
    static void SetColor(const Color& c);
    static void DrawSphere(const Vec3& center, float radius);
    static void DrawWireSphere(const Vec3& center, float radius);
    static void DrawLine(const Vec3& from, const Vec3& to);
    // A line from from to from + direction.
    static void DrawRay(const Vec3& from, const Vec3& direction);
};

}  // namespace engine
