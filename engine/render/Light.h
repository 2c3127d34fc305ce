#pragma once
// The scene's sun placed by data: a directional light shining along its object's forward, with
// the ambient and the blob-shadow settings. While one is enabled the renderer draws with the
// first enabled light instead of RenderWorld::light.
#include "engine/core/Component.h"
#include "engine/render/RenderWorld.h"

namespace engine {

template <class T>
class Reflector;

class Light : public Component {
public:
    static void Reflect(Reflector<Light>& r);

    // Everything but the direction, which the transform gives.
    DirectionalLight settings;

    // The settings drawn with, the direction taken from the transform.
    DirectionalLight Settings() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
