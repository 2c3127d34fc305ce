#pragma once
// Where the sources' sound goes. The audio system runs the voices' clocks itself (so a source stops
// playing when its clip has run out, with or without a device) and tells the output which voices
// start, change and stop. Called on the engine's thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

using VoiceId = uint32_t;

struct VoiceSettings {
    float volume = 1.0f;  // source volume x one-shot scale, 0 when muted; listener volume apart
    float pitch = 1.0f;   // playback speed
    bool loop = false;
    bool operator==(const VoiceSettings&) const = default;
};

class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // A voice starts at the beginning of the clip.
    virtual void Start(VoiceId id, const AudioClipPtr& clip, const VoiceSettings& settings) = 0;
    virtual void Change(VoiceId id, const VoiceSettings& settings) = 0;
    // Stopped by code, by its source going away, or at the clip's end; never reused after.
    virtual void Stop(VoiceId id) = 0;
    // The global listener volume.
    virtual void SetListenerVolume(float volume) = 0;
    // True when the output reads the clips' samples: clips are then rendered before they start.
    virtual bool needsSamples() const { return false; }
};

// No device: nothing is heard, the clocks run in the audio system all the same.
class SilentAudioOutput : public AudioOutput {
public:
    void Start(VoiceId, const AudioClipPtr&, const VoiceSettings&) override {}
    void Change(VoiceId, const VoiceSettings&) override {}
    void Stop(VoiceId) override {}
    void SetListenerVolume(float) override {}
};

// Keeps every call in order, for tests.
class RecordingAudioOutput : public AudioOutput {
public:
    struct Call {
        enum class Kind { Start, Change, Stop, ListenerVolume };
        Kind kind;
        VoiceId voice = 0;
        std::string clip;  // Start only
        VoiceSettings settings;
        float listenerVolume = 0;
    };
    void Start(VoiceId id, const AudioClipPtr& clip, const VoiceSettings& s) override {
        calls.push_back({Call::Kind::Start, id, clip ? clip->name() : std::string(), s, 0});
    }
    void Change(VoiceId id, const VoiceSettings& s) override {
        calls.push_back({Call::Kind::Change, id, {}, s, 0});
    }
    void Stop(VoiceId id) override { calls.push_back({Call::Kind::Stop, id, {}, {}, 0}); }
    void SetListenerVolume(float v) override {
        calls.push_back({Call::Kind::ListenerVolume, 0, {}, {}, v});
    }
    bool needsSamples() const override { return wantsSamples; }
    std::vector<Call> calls;
    // Set to stand for a device, which has clips rendered before they play.
    bool wantsSamples = false;
};

}  // namespace engine
