/*
 * Hands each haptic preset to a replaceable backend held by an engine service. The static Play
 * looks up the current engine's service on each call, so a backend swapped in by Record takes
 * effect from the next call.
 */
#include "engine/services/Haptics.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine {

// A value cast from outside the enum falls past the switch and gives "Unknown"; with no default
// case, compilers can warn about a preset left out here.
std::string_view ToString(HapticPreset p) {
    switch (p) {
        case HapticPreset::Selection:
            return "Selection";
        case HapticPreset::Success:
            return "Success";
        case HapticPreset::Failure:
            return "Failure";
        case HapticPreset::LightImpact:
            return "LightImpact";
        case HapticPreset::MediumImpact:
            return "MediumImpact";
        case HapticPreset::HeavyImpact:
            return "HeavyImpact";
        case HapticPreset::RigidImpact:
            return "RigidImpact";
        case HapticPreset::SoftImpact:
            return "SoftImpact";
    }
    return "Unknown";
}

void LoggingHaptics::Play(HapticPreset preset) {
    // Written on the stack: coins play haptics on many frames, which must not allocate.
    char line[32];
    // The size returned is what the whole text needs, even if it was cut at 32, hence the min
    // below. The longest preset gives 8 + 12 = 20 characters.
    const auto written = fmt::format_to_n(line, sizeof line, "Haptic: {}", ToString(preset));
    Log::Info(std::string_view(line, std::min(written.size, sizeof line)));
}

Haptics::Haptics(Engine& e)
    : Service(e, ServiceOrder::Haptics), backend_(std::make_unique<LoggingHaptics>()) {}

Haptics::~Haptics() = default;

// The reference is taken before ownership moves to the service, and dangles once another backend
// is installed.
RecordingHaptics& Haptics::Record() {
    auto r = std::make_unique<RecordingHaptics>();
    RecordingHaptics& ref = *r;
    backend_ = std::move(r);
    return ref;
}

void Haptics::Play(HapticPreset preset) {
    Engine::Current().GetService<Haptics>().backend().Play(preset);
}

}  // namespace engine
