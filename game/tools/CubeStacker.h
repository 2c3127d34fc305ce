#pragma once
// A construction aid: each press of space adds a copy of its template n + 3 units above it.
#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"
#include "engine/data/Template.h"

class CubeStacker : public engine::Component {
public:
    static void Reflect(engine::Reflector<CubeStacker>& r);

    engine::Template objectTemplate;
    int count = 0;

    void Update() override;
};
