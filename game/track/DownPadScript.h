#pragma once
// A drop pad: how far and how fast the player and the stacked tables that cross it come down.
#include "engine/core/Component.h"
#include "engine/render/Gizmos.h"

namespace engine {
template <class T>
class Reflector;
}

class DownPadScript : public engine::Component, public engine::GizmoDrawer {
public:
    static void Reflect(engine::Reflector<DownPadScript>& r);

    // The drop.
    float jumpHeight = 10.0f;
    float jumpDuration = 0.5f;

    void OnDrawGizmos() override;
};
