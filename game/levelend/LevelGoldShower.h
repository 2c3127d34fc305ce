#pragma once
// The wallet label: shows the wallet in its first text label below it and follows every change
// of the wallet, as the end-game run fills it.
#include "engine/core/Component.h"

namespace engine {
template <class T>
class Reflector;
}

class LevelGoldShower : public engine::Component {
public:
    static void Reflect(engine::Reflector<LevelGoldShower>& r);

    // Shows the wallet; money, the event's argument, is not needed for that.
    void UpdateMonies(int money);

    void Start() override;
};
