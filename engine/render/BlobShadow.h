#pragma once
// One soft round shadow on the shadow plane under its object, for a model of several meshes that
// should cast a single blob: the meshes on and under its object cast none of their own (a jar's
// glass and the coins in it, a character's limbs).
#include "engine/core/Component.h"

namespace engine {

template <class T>
class Reflector;

class BlobShadow : public Component {
public:
    static void Reflect(Reflector<BlobShadow>& r);

    // World units at scale 1; the object's largest horizontal scale multiplies it.
    float radius = 0.5f;
    // Multiplies the light's shadow strength.
    float strength = 1.0f;

    // Radius in world units under the object's current scale.
    float WorldRadius() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
