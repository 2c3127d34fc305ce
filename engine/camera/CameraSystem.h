#pragma once
// Keeps the enabled cameras, rigs and brains, and runs the rigs and then the brains in the late
// tick of every frame (headless runs too). Made on first use by any of them.
#include <cstdint>
#include <vector>

#include "engine/core/Service.h"

namespace engine {

class Camera;
class VirtualCamera;
class CameraBrain;

class CameraSystem final : public Service {
public:
    explicit CameraSystem(Engine& e) : Service(e, ServiceOrder::Camera) {}

    void OnLateTick() override;

    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<VirtualCamera*>& rigs() const { return rigs_; }
    const std::vector<CameraBrain*>& brains() const { return brains_; }

    void Add(Camera& c);
    void Remove(Camera& c);
    void Add(VirtualCamera& v);
    void Remove(VirtualCamera& v);
    void Add(CameraBrain& b);
    void Remove(CameraBrain& b);
    // A growing counter for rig enable and live order.
    uint64_t NextSequence() { return ++sequence_; }

private:
    std::vector<Camera*> cameras_;
    std::vector<VirtualCamera*> rigs_;
    std::vector<CameraBrain*> brains_;
    // This frame's copies of the lists, kept to reuse their storage.
    std::vector<VirtualCamera*> rigsRun_;
    std::vector<CameraBrain*> brainsRun_;
    uint64_t sequence_ = 0;
};

}  // namespace engine
