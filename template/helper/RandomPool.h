#pragma once
// Scatters copies of a template at random, non-overlapping places inside the box collider of its
// object, when asked in a running game; the copies become its children.
#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"
#include "engine/data/Template.h"

namespace TamselTemplate::Helper {

class RandomPool : public engine::Component {
public:
    static void Reflect(engine::Reflector<RandomPool>& r);

    engine::Template objectTemplate;
    int numberOfObjects = 0;
    int NumberOfTrials = 100;

    void SpawnObjectsRuntime();
};

}  // namespace TamselTemplate::Helper
