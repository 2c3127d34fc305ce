/*
 * Plays overlapping one-shot sounds with a rising pitch. Play starts a routine that spawns a
 * pooled clip object, waits out the delay, plays it and returns it to the pool. The routines share
 * currentPitch and timer: a sound that starts raises the one and clears the other, while Update
 * advances timer and uses it to remove an idle controller.
 */
#include "template/helper/AudioController.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/pool/Pool.h"

namespace TamselTemplate::Helper {

AudioController& AudioController::Create(const engine::Template& clipTemplate) {
    engine::SceneObject& obj = engine::Engine::Current().CreateObject("audioController");
    auto& controller = obj.AddComponent<AudioController>();
    controller.clipTemplate = clipTemplate;
    return controller;
}

void AudioController::OnCreate() {
    // The clips of a fast combo overlap under this object: room for them before the first play.
    transform().ReserveChildren(kClipsAtOnce);
}

void AudioController::Initialize() {
    currentPitch = startPitch;
}

// Restarts the climb; clips already spawned keep the pitch they were given.
void AudioController::ResetPitch() {
    currentPitch = startPitch;
}

void AudioController::Play(float delay) {
    StartRoutine(PlayRoutine(delay));
}

engine::Routine AudioController::PlayRoutine(float delay) {
    engine::SceneObject* spawned = engine::Pool::Spawn(clipTemplate, &transform());
    // A failed spawn ends this play with the pitch and the idle timer untouched.
    if (spawned == nullptr) co_return;
    const engine::Ref<engine::SceneObject> clipObject(spawned);
    const engine::Ref<engine::AudioSource> source(spawned->GetComponent<engine::AudioSource>());
    // The pitch is read before the delay, so a later ResetPitch does not alter a waiting clip.
    source->pitch = currentPitch;
    co_await engine::Seconds(delay);
    source->Play();
    timer = 0.0f;
    // With startPitch 1 and pitchStep 0.1, successive plays sound at 1, 1.1 and 1.2.
    currentPitch += pitchStep;
    while (source->isPlaying()) co_await engine::NextFrame();
    // The clip object goes back to the pool after the source has stopped, since despawning it
    // earlier would cut into the sound.
    engine::Pool::Despawn(*clipObject);
}

void AudioController::Update() {
    timer += engine().time.deltaTime;
    if (removeWhenIdle && timer > maxPassiveDuration) engine().Destroy(sceneObject());
}

void AudioController::Reflect(engine::Reflector<AudioController>& r) {
    r.Field("clipTemplate", &AudioController::clipTemplate);
    r.Field("pitchStep", &AudioController::pitchStep);
    r.Field("startPitch", &AudioController::startPitch);
    r.Field("currentPitch", &AudioController::currentPitch);
    r.Field("maxPassiveDuration", &AudioController::maxPassiveDuration);
    r.Field("timer", &AudioController::timer);
    r.Field("removeWhenIdle", &AudioController::removeWhenIdle);
    r.Method("Initialize", &AudioController::Initialize);
    r.Method("ResetPitch", &AudioController::ResetPitch);
    r.Method("Play", &AudioController::Play);
}

}  // namespace TamselTemplate::Helper

ENGINE_REFLECT(TamselTemplate::Helper::AudioController)
