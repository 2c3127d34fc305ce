#pragma once
// Draws a primitive mesh with a material at its object's transform. Blend-shape weights (0 to
// 100) squash the mesh along blendShapeAxis towards its base, as a spring compresses.
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

template <class T>
class Reflector;

class MeshRenderer : public Component {
public:
    static void Reflect(Reflector<MeshRenderer>& r);

    PrimitiveType mesh = PrimitiveType::Cube;
    Material material;
    bool castShadows = true;
    // Local axis the blend shapes squash along.
    Vec3 blendShapeAxis{0, 1, 0};
    // Share of the length removed at a total weight of 100.
    float blendShapeSquash = 0.75f;

    // Indices 0 to kMaxBlendShapes - 1; others are refused with a warning.
    void SetBlendShapeWeight(int index, float weight);
    float GetBlendShapeWeight(int index) const;
    static constexpr int kMaxBlendShapes = 8;

    // Local-to-world matrix with the squash applied: what the renderer draws.
    Mat4 DrawMatrix() const;
    // Length factor along the axis in (0, 1]: 1 - squash x total weight / 100.
    float SquashFactor() const;
    const Mesh& GetMesh() const { return Mesh::Primitive(mesh); }

    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<float> weights_;
};

}  // namespace engine
