#pragma once
// Sound through an SDL audio device: the voices the audio system starts are mixed on SDL's audio
// thread by an AudioMixer, guarded by the device lock. Open it once per process; without a device
// Open returns null and the caller keeps the silent output.
#include <memory>
#include <string>

#include "engine/audio/AudioOutput.h"
#include "engine/audio/sdl/AudioMixer.h"

namespace engine {

class SdlAudioOutput final : public AudioOutput {
public:
    static constexpr int kSampleRate = 44100;

    // Null, with the reason in error, when no audio device can be opened.
    static std::unique_ptr<SdlAudioOutput> Open(std::string* error);
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    void Start(VoiceId id, const AudioClipPtr& clip, const VoiceSettings& settings) override;
    void Change(VoiceId id, const VoiceSettings& settings) override;
    void Stop(VoiceId id) override;
    void SetListenerVolume(float volume) override;
    bool needsSamples() const override { return true; }

    // The SDL audio driver in use ("pulseaudio", "alsa", "dummy"...).
    std::string driver() const;
    int sampleRate() const { return mixer_.sampleRate(); }
    int channels() const { return channels_; }
    size_t voiceCount() const;

private:
    SdlAudioOutput(int sampleRate) : mixer_(sampleRate) {}
    static void Callback(void* self, unsigned char* stream, int bytes);

    unsigned int device_ = 0;
    int channels_ = 2;
    AudioMixer mixer_;
};

}  // namespace engine
