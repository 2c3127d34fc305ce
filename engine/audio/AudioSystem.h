#pragma once
// Runs every playing voice's clock on unscaled time (in the input phase of each frame, so a clip
// of length L started in one frame is over once L seconds of frames have passed) and forwards the
// voices to the output backend. Made by Engine::GetService<AudioSystem>(), owned by the engine.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioOutput.h"
#include "engine/core/Ref.h"
#include "engine/core/Service.h"

namespace engine {

class AudioSource;

class AudioSystem : public Service {
public:
    explicit AudioSystem(Engine& e);
    ~AudioSystem() override;

    // The system owns the output; the default is silent. Playing voices restart on the new one;
    // an output that plays sound gets every clip loaded so far rendered first.
    void SetOutput(std::unique_ptr<AudioOutput> output);
    AudioOutput& output() const { return *output_; }

    float listenerVolume() const { return listenerVolume_; }
    void SetListenerVolume(float v);

    struct Voice {
        VoiceId id = 0;
        Ref<AudioSource> source;
        AudioClipPtr clip;
        double position = 0;  // seconds into the clip
        float volumeScale = 1;
        bool oneShot = false;
        VoiceSettings sent;
    };
    const std::vector<Voice>& voices() const { return voices_; }

    VoiceId Start(AudioSource& source, const AudioClipPtr& clip, float volumeScale, bool oneShot);
    void StopVoice(VoiceId id);
    void StopAll(const AudioSource& source);
    const Voice* FindVoice(VoiceId id) const;
    // Clips read from data, by path (or inline text), so one file gives one clip.
    AudioClipPtr CachedClip(const std::string& path) const;
    void CacheClip(const std::string& path, AudioClipPtr clip) {
        clipsByPath_[path] = std::move(clip);
    }
    // Caches a clip just read from data and renders it now when the output plays sound, so
    // clips are rendered as they load and never while a frame mixes.
    void Keep(const std::string& key, const AudioClipPtr& clip);
    // Reads every file FilesIn(folder) names as a clip; the problems are logged. Returns the
    // number of clips read.
    int PreloadFolder(const std::string& folder);
    // The .json files under folder of the data folder, as data paths, sorted.
    std::vector<std::string> FilesIn(const std::string& folder) const;
    bool IsPlaying(const AudioSource& source) const;

    // Voices held without allocating; more grow the list.
    static constexpr size_t kVoicesReserved = 64;

    void OnInput() override;
    void OnEndOfFrame() override;

private:
    VoiceSettings SettingsOf(const Voice& v) const;

    std::unique_ptr<AudioOutput> output_;
    std::vector<Voice> voices_;
    std::map<std::string, AudioClipPtr> clipsByPath_;
    VoiceId nextId_ = 1;
    float listenerVolume_ = 1.0f;
};

}  // namespace engine
