#pragma once
// Haptics played nowhere: the logging backend writes a line per preset, which is not the game's
// own cost.
#include "engine/services/Haptics.h"

namespace bench {

class SilentHaptics : public engine::HapticsBackend {
public:
    void Play(engine::HapticPreset) override {}
};

}  // namespace bench
