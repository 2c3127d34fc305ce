#pragma once
// Haptic presets, played through a backend: a recording one for tests, a logging one by default
// (a rumble device may take its place). Made by Engine::GetService<Haptics>().
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Service.h"

namespace engine {

enum class HapticPreset {
    Selection,
    Success,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    RigidImpact,
    SoftImpact
};

std::string_view ToString(HapticPreset p);

class HapticsBackend {
public:
    virtual ~HapticsBackend() = default;
    virtual void Play(HapticPreset preset) = 0;
};

// Writes "Haptic: <Preset>" as an information line.
class LoggingHaptics : public HapticsBackend {
public:
    void Play(HapticPreset preset) override;
};

class RecordingHaptics : public HapticsBackend {
public:
    void Play(HapticPreset preset) override { played.push_back(preset); }
    std::vector<HapticPreset> played;
};

class Haptics : public Service {
public:
    explicit Haptics(Engine& e);
    ~Haptics() override;

    // The service owns the backend.
    void SetBackend(std::unique_ptr<HapticsBackend> backend) { backend_ = std::move(backend); }
    HapticsBackend& backend() const { return *backend_; }
    // Installs a recording backend and returns it (owned by the service).
    RecordingHaptics& Record();

    // On the current engine.
    static void Play(HapticPreset preset);
    static void PlayPreset(HapticPreset preset) { Play(preset); }

private:
    std::unique_ptr<HapticsBackend> backend_;
};

}  // namespace engine
