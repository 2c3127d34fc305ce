#include "engine/audio/sdl/SdlAudioOutput.h"

#include <SDL.h>

namespace engine {

namespace {

// Holds the device lock for a scope, so the audio thread never mixes a half-changed voice list.
class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID d) : d_(d) { SDL_LockAudioDevice(d_); }
    ~DeviceLock() { SDL_UnlockAudioDevice(d_); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID d_;
};

}  // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("no audio device (") + SDL_GetError() + ")";
        return nullptr;
    }
    // A driver with no device at all is told apart before opening one: opening would only make
    // the driver print its own complaints.
    if (SDL_GetNumAudioDevices(0) == 0) {
        if (error) {
            *error = std::string("no audio device (the ") + SDL_GetCurrentAudioDriver() +
                     " driver lists none)";
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioOutput::Callback;
    // The output is made before the device so the callback has somewhere to mix into; the device
    // stays paused until it is fully set up.
    std::unique_ptr<SdlAudioOutput> out(new SdlAudioOutput(kSampleRate));
    want.userdata = out.get();
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device == 0) {
        if (error) *error = std::string("no audio device (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    out->device_ = device;
    out->channels_ = have.channels;
    out->mixer_ = AudioMixer(have.freq);
    SDL_PauseAudioDevice(device, 0);
    return out;
}

SdlAudioOutput::~SdlAudioOutput() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioOutput::Callback(void* self, unsigned char* stream, int bytes) {
    auto* out = static_cast<SdlAudioOutput*>(self);
    const int frames = bytes / static_cast<int>(sizeof(float)) / out->channels_;
    out->mixer_.Mix(reinterpret_cast<float*>(stream), frames, out->channels_);
}

void SdlAudioOutput::Start(VoiceId id, const AudioClipPtr& clip, const VoiceSettings& settings) {
    DeviceLock lock(device_);
    mixer_.Start(id, clip, settings);
}

void SdlAudioOutput::Change(VoiceId id, const VoiceSettings& settings) {
    DeviceLock lock(device_);
    mixer_.Change(id, settings);
}

void SdlAudioOutput::Stop(VoiceId id) {
    // The clip may be freed here, on the engine's thread, never on the audio thread.
    DeviceLock lock(device_);
    mixer_.Stop(id);
}

void SdlAudioOutput::SetListenerVolume(float volume) {
    DeviceLock lock(device_);
    mixer_.SetListenerVolume(volume);
}

size_t SdlAudioOutput::voiceCount() const {
    DeviceLock lock(device_);
    return mixer_.voiceCount();
}

std::string SdlAudioOutput::driver() const {
    const char* d = SDL_GetCurrentAudioDriver();
    return d ? d : "";
}

}  // namespace engine
