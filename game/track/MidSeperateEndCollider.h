#pragma once
// The end of a road divider: tables that pass it get their full sideways range back, and so does
// the player.
#include "engine/core/Component.h"
#include "engine/data/DataCheck.h"

namespace engine {
template <class T>
class Reflector;
}

class MidSeperateEndCollider : public engine::Component, public engine::DataChecked {
public:
    static void Reflect(engine::Reflector<MidSeperateEndCollider>& r);

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void CheckData(std::vector<std::string>& problems) const override;
};
