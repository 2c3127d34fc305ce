#pragma once
// A rising combo sound: each play spawns a copy of clipTemplate (an object with an audio source)
// from the pool, at a pitch that climbs by pitchStep with every play, and despawns it when it
// has played. The controller removes its whole object once maxPassiveDuration seconds pass
// without a play starting. Call Initialize before the first play: the pitch is 0 until then.
#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"
#include "engine/data/Template.h"

namespace TamselTemplate::Helper {

class AudioController : public engine::Component {
public:
    static void Reflect(engine::Reflector<AudioController>& r);

    engine::Template clipTemplate;
    float pitchStep = 0.1f;
    float startPitch = 1.0f;
    // Pitch of the next play.
    float currentPitch = 0.0f;
    float maxPassiveDuration = 1.0f;
    // Seconds since the last play started (or since creation).
    float timer = 0.0f;
    // False keeps an idle controller for the next combo (reused instead of made anew).
    bool removeWhenIdle = true;

    // A new, empty object named "audioController" carrying a controller for clipTemplate.
    static AudioController& Create(const engine::Template& clipTemplate);
    void Initialize();
    void ResetPitch();
    // One play after delay scaled seconds; plays overlap, each at the pitch it was spawned with.
    void Play(float delay);

    void OnCreate() override;
    void Update() override;

private:
    static constexpr int kClipsAtOnce = 32;
    engine::Routine PlayRoutine(float delay);
};

}  // namespace TamselTemplate::Helper
