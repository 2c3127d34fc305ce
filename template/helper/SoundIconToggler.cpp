/*
 * Switches the global listener volume between 1 and 0 and keeps two icon objects in step with it.
 * The volume itself is the only state: each click reads it to choose the next one, so Start sets
 * volume and icons together.
 */
#include "template/helper/SoundIconToggler.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Reflect.h"

namespace TamselTemplate::Helper {

void SoundIconToggler::Start() {
    engine::AudioListener::SetVolume(1.0f);
    onIcon->SetActive(true);
    offIcon->SetActive(false);
}

void SoundIconToggler::SetAudioListenerOnOff() {
    // Example: from 0.5 a click goes to 1, and the next click to 0.
    if (engine::AudioListener::volume() != 1.0f) {
        engine::AudioListener::SetVolume(1.0f);
        onIcon->SetActive(true);
        offIcon->SetActive(false);
    } else {
        engine::AudioListener::SetVolume(0.0f);
        onIcon->SetActive(false);
        offIcon->SetActive(true);
    }
}

void SoundIconToggler::Reflect(engine::Reflector<SoundIconToggler>& r) {
    r.Field("onIcon", &SoundIconToggler::onIcon);
    r.Field("offIcon", &SoundIconToggler::offIcon);
    r.Method("SetAudioListenerOnOff", &SoundIconToggler::SetAudioListenerOnOff);
}

}  // namespace TamselTemplate::Helper

ENGINE_REFLECT(TamselTemplate::Helper::SoundIconToggler)
