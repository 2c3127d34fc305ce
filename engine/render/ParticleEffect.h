#pragma once
// A particle emitter simulated on scaled time (headless too) and drawn as round camera-facing
// sprites.
// Particles live in world space: moving the effect does not drag the ones already out.
// Emission goes along the object's forward, spread over a cone of spreadAngle degrees.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"

namespace engine {

struct Particle {
    Vec3 position{0.0f};
    Vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    // Current diameter, and the one it was born with.
    float size = 0.1f;
    float startSize = 0.1f;
    // Current colour (start colour faded towards the end colour over the lifetime).
    Color color = Color::White();
};

template <class T>
class Reflector;

class ParticleEffect : public Component {
public:
    static void Reflect(Reflector<ParticleEffect>& r);

    float duration = 1.0f;  // seconds of one emission cycle
    bool loop = true;
    bool playOnAwake = true;
    float startLifetime = 1.0f;
    float startSpeed = 5.0f;
    float startSize = 0.2f;
    // Shares in [0, 1] by which a particle's speed and size fall short of the start values, at
    // random.
    float speedVariation = 0.0f;
    float sizeVariation = 0.0f;
    // A particle's size at the end of its life, as a multiple of its start size.
    float endSizeScale = 1.0f;
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    // Multiples of 9.81 m/s^2 downwards.
    float gravity = 0.0f;
    float emissionRate = 10.0f;  // particles per second while emitting
    int burstCount = 0;          // particles at the start of every cycle
    float spreadAngle = 25.0f;
    int maxParticles = 1000;
    uint32_t randomSeed = 1;

    // Starts emitting from the beginning of a cycle; no effect while already playing.
    void Play();
    // Stops emitting; the particles out keep living unless clear is set.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    // Emits count particles at once, playing or not.
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Advances the simulation by dt seconds (the Update tick calls it with the frame time).
    void Simulate(float dt);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Spawn();
    void ReserveParticles();

    std::vector<Particle> particles_;
    Random random_;
    bool playing_ = false;
    bool emitting_ = false;
    float cycleTime_ = 0.0f;
    float emitDebt_ = 0.0f;
};

}  // namespace engine
