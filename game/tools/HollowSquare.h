#pragma once
// Four cube walls around a Width x Depth floor, Height tall and WallDepth thick, kept as the
// object's children: made again when missing (on validation and by fanus bake), then placed.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/data/Bakeable.h"
#include "engine/data/ReflectFwd.h"

class HollowSquare : public engine::Component, public engine::Bakeable {
public:
    static void Reflect(engine::Reflector<HollowSquare>& r);

    float Width = 1.0f;
    float Depth = 1.0f;
    float Height = 1.0f;
    float WallDepth = 0.2f;
    // Two walls turned about y on the x sides, then two on the z sides.
    std::vector<engine::Ref<engine::Transform>> Walls;

    void OnValidate() override;
    void OnBake() override { OnValidate(); }
    std::vector<std::string> BakedFields() const override { return {"Walls"}; }
};
