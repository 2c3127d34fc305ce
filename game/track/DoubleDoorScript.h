#pragma once
// Marks the common parent of a pair of math doors: passing one door removes both.
#include "engine/core/Component.h"

namespace engine {
template <class T>
class Reflector;
}

class DoubleDoorScript : public engine::Component {
public:
    static void Reflect(engine::Reflector<DoubleDoorScript>& r);
};
