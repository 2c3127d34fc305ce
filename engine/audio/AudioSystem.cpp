/*
 * Keeps the list of playing voices, moves their clocks and passes their starts, changes and stops
 * to the output. Start adds a voice, OnInput advances it and removes it when its clip or source is
 * gone, and OnEndOfFrame sends settings that differ from those last sent. Each removal tells the
 * output first, so its voices match the list. It also holds the cache of clips read from data.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/data/AssetDatabase.h"

namespace engine {

AudioSystem::AudioSystem(Engine& e)
    : Service(e, ServiceOrder::Audio), output_(std::make_unique<SilentAudioOutput>()) {
    voices_.reserve(kVoicesReserved);
}

AudioSystem::~AudioSystem() {
    // Runs while output_ still exists, so the output hears the end of each voice before it is
    // destroyed.
    for (const Voice& v : voices_) output_->Stop(v.id);
}

void AudioSystem::SetOutput(std::unique_ptr<AudioOutput> output) {
    for (const Voice& v : voices_) output_->Stop(v.id);
    // Null selects the silent output, so output_ can be used everywhere without a null check.
    output_ = output ? std::move(output) : std::make_unique<SilentAudioOutput>();
    // Rendering comes before the voices start, so the new output finds their samples ready. The
    // voices are gone through as well as the cache because a clip made in code need not be cached.
    if (output_->needsSamples()) {
        for (const auto& [key, clip] : clipsByPath_) clip->Render();
        for (const Voice& v : voices_) v.clip->Render();
    }
    output_->SetListenerVolume(listenerVolume_);
    for (const Voice& v : voices_) output_->Start(v.id, v.clip, v.sent);
}

void AudioSystem::SetListenerVolume(float v) {
    if (std::isnan(v)) v = 0;  // a NaN gain would poison the whole mix
    listenerVolume_ = v;
    output_->SetListenerVolume(v);
}

VoiceSettings AudioSystem::SettingsOf(const Voice& v) const {
    VoiceSettings s;
    const AudioSource* src = v.source.Get();
    // With the source gone, the last sent settings are returned, so no change is reported until
    // OnInput removes the voice.
    if (src == nullptr) return v.sent;
    // Muting only sets the volume to 0; the clock runs on. Otherwise a source at 0.5 with a
    // one-shot scale of 0.4 gives 0.2.
    s.volume = src->mute ? 0.0f : src->volume * v.volumeScale;
    s.pitch = src->pitch;
    s.loop = !v.oneShot && src->loop;
    return s;
}

VoiceId AudioSystem::Start(AudioSource& source, const AudioClipPtr& clip, float volumeScale,
                           bool oneShot) {
    Voice v;
    v.id = nextId_++;
    v.source = Ref<AudioSource>(source);
    v.clip = clip;
    v.volumeScale = volumeScale;
    v.oneShot = oneShot;
    // Needs the source, scale and one-shot flag set above. Storing the result keeps OnEndOfFrame
    // from sending the same settings again.
    v.sent = SettingsOf(v);
    if (output_->needsSamples()) clip->Render();
    output_->Start(v.id, clip, v.sent);
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

void AudioSystem::StopVoice(VoiceId id) {
    auto it =
        std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == id; });
    // An unknown or already finished id is ignored.
    if (it == voices_.end()) return;
    output_->Stop(id);
    voices_.erase(it);
}

void AudioSystem::StopAll(const AudioSource& source) {
    std::erase_if(voices_, [&](const Voice& v) {
        if (v.source.Get() != &source) return false;
        output_->Stop(v.id);
        return true;
    });
}

const AudioSystem::Voice* AudioSystem::FindVoice(VoiceId id) const {
    // The pointer returned below points into voices_ and is good only until a voice is added or
    // removed.
    if (id == 0) return nullptr;
    for (const Voice& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

AudioClipPtr AudioSystem::CachedClip(const std::string& path) const {
    auto it = clipsByPath_.find(path);
    return it == clipsByPath_.end() ? nullptr : it->second;
}

void AudioSystem::Keep(const std::string& key, const AudioClipPtr& clip) {
    clipsByPath_[key] = clip;
    if (output_->needsSamples()) clip->Render();
}

int AudioSystem::PreloadFolder(const std::string& folder) {
    int loaded = 0;
    // Counts clips already cached too; of 5 files with 1 unreadable, the result is 4.
    for (const std::string& p : FilesIn(folder)) loaded += AudioClip::Load(p) ? 1 : 0;
    return loaded;
}

std::vector<std::string> AudioSystem::FilesIn(const std::string& folder) const {
    namespace fs = std::filesystem;
    const fs::path root(engine().GetService<AssetDatabase>().root());
    std::vector<std::string> paths;
    // With an error code the walk does not throw: a missing folder gives an empty list, and an
    // error while stepping ends the walk with what was found so far.
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root / folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".json")
            paths.push_back(it->path().lexically_relative(root).generic_string());
    }
    // Directory order is unspecified, so sorting makes the load order repeatable.
    std::sort(paths.begin(), paths.end());
    return paths;
}

bool AudioSystem::IsPlaying(const AudioSource& source) const {
    return std::any_of(voices_.begin(), voices_.end(),
                       [&](const Voice& v) { return v.source.Get() == &source; });
}

void AudioSystem::OnInput() {
    // Sound runs on real time: a paused game (time scale 0) still finishes its clips.
    const double dt = engine().time.unscaledDeltaTime;
    std::erase_if(voices_, [&](Voice& v) {
        AudioSource* src = v.source.Get();
        if (src == nullptr) {
            output_->Stop(v.id);
            return true;
        }
        const double length = v.clip->length();
        // A negative pitch moves the clock forward too: 0.02 seconds at pitch -1.5 adds 0.03. At
        // pitch 0 the voice stays where it is.
        v.position += dt * std::fabs(double(src->pitch));
        const bool loops = !v.oneShot && src->loop;
        if (v.position < length) return false;
        // The overshoot is kept, so a 2 second loop at 2.5 goes on from 0.5. An empty clip must
        // not reach fmod, which would give NaN, and so ends even when looping.
        if (loops && length > 0) {
            v.position = std::fmod(v.position, length);
            return false;
        }
        output_->Stop(v.id);
        // Compared by id, so that a one-shot running out does not clear the main voice.
        if (v.id == src->mainVoice_) src->mainVoice_ = 0;
        return true;
    });
}

void AudioSystem::OnEndOfFrame() {
    // Changes of volume, pitch, mute and loop made during the frame reach the output once.
    for (Voice& v : voices_) {
        VoiceSettings s = SettingsOf(v);
        // Compared with what was last sent, so a value changed and set back within the frame sends
        // nothing.
        if (s == v.sent) continue;
        v.sent = s;
        output_->Change(v.id, s);
    }
}

}  // namespace engine
