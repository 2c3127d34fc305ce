#include "engine/render/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/RenderWorld.h"

namespace engine {

void ParticleEffect::OnCreate() {
    random_.Seed(randomSeed);
    // Made as its object is built, so that the first play in the middle of a level allocates
    // nothing either.
    ReserveParticles();
    if (playOnAwake) Play();
}

void ParticleEffect::ReserveParticles() {
    // Room for the most particles out at once (the bursts and the emission of a lifetime).
    const float life = std::max(startLifetime, 1e-3f);
    const float cycles = std::ceil(life / std::max(duration, 1e-3f)) + 1.0f;
    const float most = static_cast<float>(burstCount) * cycles + emissionRate * life + 1.0f;
    const auto room = static_cast<size_t>(std::clamp(most, 1.0f, float(std::max(maxParticles, 1))));
    if (particles_.capacity() < room) particles_.reserve(room);
}

void ParticleEffect::OnEnable() {
    engine().GetService<RenderWorld>().Add(*this);
}

void ParticleEffect::OnDisable() {
    if (auto* w = engine().FindService<RenderWorld>()) w->Remove(*this);
}

void ParticleEffect::Play() {
    if (playing_) return;
    playing_ = true;
    emitting_ = true;
    cycleTime_ = 0.0f;
    emitDebt_ = 0.0f;
    // More room if its settings were changed since it was made.
    ReserveParticles();
    Emit(burstCount);
}

void ParticleEffect::Stop(bool clear) {
    playing_ = false;
    emitting_ = false;
    if (clear) particles_.clear();
}

void ParticleEffect::Emit(int count) {
    for (int i = 0; i < count && particleCount() < maxParticles; ++i) Spawn();
}

void ParticleEffect::Spawn() {
    Particle p;
    const Transform& t = transform();
    p.position = t.position();
    // A direction in the cone: tilt off forward by up to spreadAngle, at a random turn.
    const float tilt = random_.Range(0.0f, spreadAngle);
    const float turn = random_.Range(0.0f, 360.0f);
    const Vec3 local =
        math::Rotate(math::AngleAxis(turn, math::kForward) * math::AngleAxis(tilt, math::kRight),
                     math::kForward);
    // Drawn only when asked for, so an effect without variation keeps its random sequence.
    auto vary = [this](float share) {
        return share > 0.0f ? 1.0f - math::Clamp01(share) * random_.Value() : 1.0f;
    };
    const float speed = startSpeed * vary(speedVariation);
    p.velocity = math::Rotate(t.rotation(), local) * speed;
    p.lifetime = std::max(startLifetime, 1e-3f);
    p.startSize = startSize * vary(sizeVariation);
    p.size = p.startSize;
    p.color = startColor;
    particles_.push_back(p);
}

void ParticleEffect::Update() {
    Simulate(Time::deltaTime());
}

void ParticleEffect::Simulate(float dt) {
    if (dt <= 0.0f) return;
    const Vec3 g{0, -9.81f * gravity, 0};
    size_t kept = 0;
    for (Particle& p : particles_) {
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        const float life = p.age / p.lifetime;
        p.color = Lerp(startColor, endColor, life);
        p.size = p.startSize * math::LerpUnclamped(1.0f, endSizeScale, life);
        particles_[kept++] = p;
    }
    particles_.resize(kept);

    if (!emitting_) {
        // A finished cycle counts as playing until its last particle dies.
        if (playing_ && particles_.empty()) playing_ = false;
        return;
    }
    cycleTime_ += dt;
    float emitTime = dt;
    if (cycleTime_ >= duration) {
        if (loop && duration > 0.0f) {
            const int cycles = static_cast<int>(cycleTime_ / duration);
            cycleTime_ -= static_cast<float>(cycles) * duration;
            for (int i = 0; i < cycles; ++i) Emit(burstCount);
        } else {
            // The cycle is over: emit up to its end, then wait for the particles to die.
            emitTime = std::max(0.0f, dt - (cycleTime_ - duration));
            emitting_ = false;
        }
    }
    emitDebt_ += emissionRate * emitTime;
    const int n = static_cast<int>(emitDebt_);
    emitDebt_ -= static_cast<float>(n);
    Emit(n);
    if (!emitting_ && particles_.empty()) playing_ = false;
}

}  // namespace engine
