#include "engine/render/Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {
namespace {

constexpr int kSegments = 24;
// Cylinders and discs mostly stand for small things drawn by the hundred (coins): fewer sides.
constexpr int kFlatSegments = 16;
constexpr int kRings = 16;

class Builder {
public:
    uint32_t Vertex(Vec3 p, Vec3 n) {
        m.positions.push_back(p);
        m.normals.push_back(math::Normalize(n));
        return static_cast<uint32_t>(m.positions.size() - 1);
    }
    void Tri(uint32_t a, uint32_t b, uint32_t c) { m.indices.insert(m.indices.end(), {a, b, c}); }
    void QuadFace(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    // Winds every triangle counter-clockwise on screen seen from its front (in these
    // left-handed axes its edge cross product then points away from the viewer) and drops
    // degenerate ones (the poles of a sphere).
    // sides: how many the round outline has, 0 for a flat-sided shape.
    Mesh Finish(bool doubleSided, int sides = 0) {
        std::vector<uint32_t> kept;
        for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
            const Vec3 n =
                math::Cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
            if (math::SqrMagnitude(n) < 1e-14f) continue;
            const Vec3 avg = m.normals[a] + m.normals[b] + m.normals[c];
            if (math::Dot(n, avg) > 0) std::swap(b, c);
            kept.insert(kept.end(), {a, b, c});
        }
        m.indices = std::move(kept);
        m.doubleSided = doubleSided;
        m.outlineGap = sides > 0 ? 1.0f - std::cos(math::kPi / static_cast<float>(sides)) : 0.0f;
        m.boundsMin = m.boundsMax = m.positions.empty() ? Vec3(0.0f) : m.positions[0];
        for (const Vec3& p : m.positions) {
            m.boundsMin = glm::min(m.boundsMin, p);
            m.boundsMax = glm::max(m.boundsMax, p);
        }
        return std::move(m);
    }

    Mesh m;
};

Mesh MakeCube() {
    Builder b;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            const Vec3 n = axes[axis] * sign;
            const Vec3 u = axes[(axis + 1) % 3] * 0.5f;
            const Vec3 v = axes[(axis + 2) % 3] * 0.5f;
            const Vec3 c = n * 0.5f;
            b.QuadFace(b.Vertex(c - u - v, n), b.Vertex(c + u - v, n), b.Vertex(c + u + v, n),
                       b.Vertex(c - u + v, n));
        }
    }
    return b.Finish(false);
}

// A ring-by-ring surface of revolution around y: radius(t) and height(t) for t in [0, 1].
template <class Profile>
void Revolve(Builder& b, int rings, Profile profile, int segments = kSegments) {
    const uint32_t first = static_cast<uint32_t>(b.m.positions.size());
    for (int r = 0; r <= rings; ++r) {
        const float t = static_cast<float>(r) / static_cast<float>(rings);
        Vec2 rh, normal2;  // (radius, height) and the profile's outward normal in (radial, y)
        profile(t, rh, normal2);
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.0f * math::kPi * static_cast<float>(s) / static_cast<float>(segments);
            const float cx = std::cos(a), cz = std::sin(a);
            b.Vertex({rh.x * cx, rh.y, rh.x * cz}, {normal2.x * cx, normal2.y, normal2.x * cz});
        }
    }
    const auto row = static_cast<uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const uint32_t i = first + static_cast<uint32_t>(r) * row + static_cast<uint32_t>(s);
            b.QuadFace(i, i + 1, i + row + 1, i + row);
        }
    }
}

void Cap(Builder& b, float y, float radius, float facing, int segments = kFlatSegments) {
    const Vec3 n{0, facing, 0};
    const uint32_t centre = b.Vertex({0, y, 0}, n);
    const uint32_t first = static_cast<uint32_t>(b.m.positions.size());
    for (int s = 0; s <= segments; ++s) {
        const float a = 2.0f * math::kPi * static_cast<float>(s) / static_cast<float>(segments);
        b.Vertex({radius * std::cos(a), y, radius * std::sin(a)}, n);
    }
    for (int s = 0; s < segments; ++s) b.Tri(centre, first + s, first + s + 1);
}

void Tube(Builder& b, int segments = kSegments) {
    Revolve(
        b, 1,
        [](float t, Vec2& rh, Vec2& n) {
            rh = {0.5f, -1.0f + 2.0f * t};
            n = {1, 0};
        },
        segments);
}

// The sides around and the rings from pole to pole of the round primitives at each level of
// detail, finest first. Sides come in fours, so that every level reaches the full width on both
// axes and keeps the bounds. Cylinders and discs start with fewer sides and have one level less.
struct Detail {
    int segments, rings, flatSegments;
};
constexpr Detail kDetails[Mesh::kDetailLevels] = {
    {kSegments, kRings, kFlatSegments}, {16, 12, 12}, {12, 8, 8}, {8, 4, 8}};

Mesh MakeSphere(const Detail& d) {
    Builder b;
    Revolve(
        b, d.rings,
        [](float t, Vec2& rh, Vec2& n) {
            const float phi = math::kPi * (t - 0.5f);
            n = {std::cos(phi), std::sin(phi)};
            rh = n * 0.5f;
        },
        d.segments);
    return b.Finish(false, d.segments);
}

Mesh MakeCylinder(const Detail& d) {
    Builder b;
    Tube(b, d.flatSegments);
    Cap(b, 1.0f, 0.5f, 1.0f, d.flatSegments);
    Cap(b, -1.0f, 0.5f, -1.0f, d.flatSegments);
    return b.Finish(false, d.flatSegments);
}

Mesh MakeDisc(const Detail& d) {
    Builder b;
    Cap(b, 1.0f, 0.5f, 1.0f, d.flatSegments);
    Cap(b, -1.0f, 0.5f, -1.0f, d.flatSegments);
    return b.Finish(false, d.flatSegments);
}

Mesh MakeCapsule(const Detail& d) {
    Builder b;
    const int half = std::max(d.rings / 2, 1);
    for (float side : {-1.0f, 1.0f}) {
        Revolve(
            b, half,
            [side](float t, Vec2& rh, Vec2& n) {
                const float phi = side < 0 ? -0.5f * math::kPi * (1.0f - t) : 0.5f * math::kPi * t;
                n = {std::cos(phi), std::sin(phi)};
                rh = {0.5f * n.x, 0.5f * side + 0.5f * n.y};
            },
            d.segments);
    }
    Tube(b, d.segments);
    // The tube spans the full height; squeeze it between the hemispheres.
    for (size_t i = b.m.positions.size() - 2 * static_cast<size_t>(d.segments + 1);
         i < b.m.positions.size(); ++i) {
        b.m.positions[i].y *= 0.5f;
    }
    return b.Finish(false, d.segments);
}

Mesh MakePlane() {
    Builder b;
    const Vec3 n{0, 1, 0};
    b.QuadFace(b.Vertex({-5, 0, -5}, n), b.Vertex({5, 0, -5}, n), b.Vertex({5, 0, 5}, n),
               b.Vertex({-5, 0, 5}, n));
    return b.Finish(false);
}

Mesh MakeQuad() {
    Builder b;
    const Vec3 n{0, 0, -1};
    b.QuadFace(b.Vertex({-0.5f, -0.5f, 0}, n), b.Vertex({0.5f, -0.5f, 0}, n),
               b.Vertex({0.5f, 0.5f, 0}, n), b.Vertex({-0.5f, 0.5f, 0}, n));
    return b.Finish(false);
}

Mesh MakeGlass(const Detail& d) {
    Builder b;
    Tube(b, d.segments);
    return b.Finish(true, d.segments);
}

}  // namespace

const char* PrimitiveName(PrimitiveType p) {
    switch (p) {
        case PrimitiveType::Cube:
            return "Cube";
        case PrimitiveType::Sphere:
            return "Sphere";
        case PrimitiveType::Cylinder:
            return "Cylinder";
        case PrimitiveType::Capsule:
            return "Capsule";
        case PrimitiveType::Plane:
            return "Plane";
        case PrimitiveType::Quad:
            return "Quad";
        case PrimitiveType::GlassCylinder:
            return "GlassCylinder";
        case PrimitiveType::Disc:
            return "Disc";
    }
    return "?";
}

const Mesh& Mesh::Primitive(PrimitiveType p, int detail) {
    // Built once per process; never changed afterwards, so sharing across engines is safe. A
    // flat-sided primitive has one level, which stands for all.
    static const auto levels = [] {
        std::array<std::array<Mesh, kDetailLevels>, kPrimitiveCount> all;
        for (int d = 0; d < kDetailLevels; ++d) {
            const Detail& k = kDetails[d];
            all[static_cast<size_t>(PrimitiveType::Sphere)][d] = MakeSphere(k);
            all[static_cast<size_t>(PrimitiveType::Cylinder)][d] = MakeCylinder(k);
            all[static_cast<size_t>(PrimitiveType::Capsule)][d] = MakeCapsule(k);
            all[static_cast<size_t>(PrimitiveType::GlassCylinder)][d] = MakeGlass(k);
            all[static_cast<size_t>(PrimitiveType::Disc)][d] = MakeDisc(k);
        }
        all[static_cast<size_t>(PrimitiveType::Cube)][0] = MakeCube();
        all[static_cast<size_t>(PrimitiveType::Plane)][0] = MakePlane();
        all[static_cast<size_t>(PrimitiveType::Quad)][0] = MakeQuad();
        return all;
    }();
    const auto i = static_cast<size_t>(p);
    const auto& mesh = levels[i < levels.size() ? i : 0];
    return mesh[static_cast<size_t>(std::clamp(detail, 0, DetailLevels(p) - 1))];
}

int Mesh::DetailLevels(PrimitiveType p) {
    switch (p) {
        case PrimitiveType::Cube:
        case PrimitiveType::Plane:
        case PrimitiveType::Quad:
            return 1;
        case PrimitiveType::Cylinder:
        case PrimitiveType::Disc:
            return kDetailLevels - 1;
        default:
            return kDetailLevels;
    }
}

int Mesh::DetailFor(PrimitiveType p, float radius, float maxGap) {
    int detail = 0;
    while (detail + 1 < DetailLevels(p) && Primitive(p, detail + 1).outlineGap * radius <= maxGap)
        ++detail;
    return detail;
}

}  // namespace engine
