/*
 * Ties the scene's music to one component held in an engine singleton slot. OnCreate claims the
 * slot, Start then adds the audio source and starts the clip for the active scene, and other code
 * reaches the holder through Request. The flag isOn carries the mute state between SwitchSound and
 * Start, whichever runs first.
 */
#include "template/helper/MusicController.h"

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/data/SceneManager.h"

namespace TamselTemplate::Helper {

size_t MusicController::Slot() {
    // The slot number is reserved on the first call and kept in a function static, so the code
    // that stores the controller and the code that looks it up use the same index.
    static const size_t slot = engine::Engine::NewSingletonSlot();
    return slot;
}

engine::Ref<MusicController> MusicController::Request() {
    engine::Component* held = engine::Engine::Current().SingletonAt(Slot());
    if (held == nullptr) engine::Log::Error("There is no music controller in scene");
    return engine::Ref<MusicController>(static_cast<MusicController*>(held));
}

void MusicController::OnCreate() {
    engine::Component* held = engine().SingletonAt(Slot());
    if (held != nullptr && held != this) {
        // Leaving before SetSingleton keeps the first controller in the slot.
        engine().DestroyImmediate(*this);
        return;
    }
    engine().SetSingleton(Slot(), this);
}

void MusicController::Start() {
    auto& source = sceneObject().AddComponent<engine::AudioSource>();
    _musicSource = source;
    // SwitchSound may have run before the source existed and then changed isOn alone; its choice
    // takes effect here.
    if (!isOn) source.mute = true;
    source.loop = true;
    const int index = engine().GetService<engine::SceneManager>().activeSceneBuildIndex();
    for (const SceneMusic& m : sceneMusics) {
        if (m.sceneIndex == index) source.clip = m.musicClip;
    }
    if (!source.clip) {
        engine::Log::Error("Couldn't find music clip for this scene index: {}", index);
        engine().Destroy(*this);
        return;
    }
    source.Play();
}

void MusicController::SwitchSound(bool on) {
    isOn = on;
    if (_musicSource) _musicSource->mute = !on;
}

void MusicController::SceneMusic::Reflect(engine::RecordReflector<SceneMusic>& r) {
    r.Field("sceneIndex", &SceneMusic::sceneIndex);
    r.Field("musicClip", &SceneMusic::musicClip);
}

void MusicController::Reflect(engine::Reflector<MusicController>& r) {
    r.Field("sceneMusics", &MusicController::sceneMusics);
    r.Field("isOn", &MusicController::isOn);
    r.Method("SwitchSound", &MusicController::SwitchSound);
}

}  // namespace TamselTemplate::Helper

ENGINE_REFLECT(TamselTemplate::Helper::MusicController)
