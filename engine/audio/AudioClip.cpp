/*
 * Builds clips from raw samples, from a sound recipe or from a music score, and turns recipe and
 * score data into clips and back. A described clip fixes its sample count when it is constructed
 * and fills its samples on the first Render. Data comes in through ReadClip, which picks score or
 * recipe, checks it and puts problems in the caller's ReadContext. Load and the field reader look
 * in the AudioSystem's cache first and store what they read there, so a later request for the same
 * key gets the same clip.
 */
#include "engine/audio/AudioClip.h"

#include <fmt/format.h>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundSynth.h"
#include "engine/core/Engine.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/AssetFields.h"
#include "engine/data/Reflect.h"

namespace engine {

// The count and length are taken from samples_, because the parameter has been moved from by then.
// A rate of 0 or less falls back to the default before the length is worked out: 22050 samples at
// rate 0 count as 44100 Hz and last 0.5 seconds.
AudioClip::AudioClip(std::string name, std::vector<float> samples, int sampleRate)
    : name_(std::move(name)),
      samples_(std::move(samples)),
      rendered_(true),
      sampleRate_(sampleRate > 0 ? sampleRate : kDefaultSampleRate),
      sampleCount_(static_cast<int>(samples_.size())),
      length_(static_cast<float>(samples_.size()) / static_cast<float>(sampleRate_)) {}

// Leaves rendered_ false, so the samples come later. The length is worked out again from the whole
// number of samples, not copied from seconds, so that length, count and rate agree.
AudioClip::AudioClip(std::string name, double seconds, int sampleRate)
    : name_(std::move(name)),
      sampleRate_(sampleRate > 0 ? sampleRate : kDefaultSampleRate),
      sampleCount_(static_cast<int>(synth::SampleCount(seconds, sampleRate_))),
      length_(static_cast<float>(sampleCount_) / static_cast<float>(sampleRate_)) {}

const std::vector<float>& AudioClip::samples() const {
    Render();
    return samples_;
}

void AudioClip::Render() const {
    // A clip renders at most once. Clips made from samples start out rendered, so their data is
    // not replaced here.
    if (rendered_) return;
    if (recipe_) {
        samples_ = synth::RenderRecipe(*recipe_, sampleRate_);
    } else if (score_) {
        samples_ = synth::RenderScore(*score_, sampleRate_);
    }
    // Holds the samples to the count announced at construction: a longer render is cut and a
    // shorter one is padded with silence.
    samples_.resize(static_cast<size_t>(sampleCount_));
    rendered_ = true;
}

std::string AudioClip::CheckRecipe(const SoundRecipe& r) {
    return CheckSoundRecipe(r);
}

std::shared_ptr<AudioClip> AudioClip::FromRecipe(const SoundRecipe& r, std::string name,
                                                 int sampleRate) {
    // Plain new, as std::make_shared cannot reach the private constructor. The recipe is copied
    // into the clip, since rendering may happen long after the caller's own is gone. Nothing is
    // checked here, so the caller must have done it.
    std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), RecipeLength(r), sampleRate));
    clip->recipe_ = r;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromScore(const MusicScore& s, std::string name,
                                                int sampleRate) {
    std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), ScoreLength(s), sampleRate));
    clip->score_ = s;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Synthesize(const SoundRecipe& r, std::string name,
                                                 int sampleRate) {
    auto clip = FromRecipe(r, std::move(name), sampleRate);
    clip->Render();
    return clip;
}

namespace {

bool Missing(const Json& j, const char* key, ReadContext& c, const char* what) {
    // Asks only whether the key is there; a key holding null counts as present and is left to the
    // field reader.
    if (j.contains(key)) return false;
    c.Error(fmt::format("{}: \"{}\" is missing", what, key));
    return true;
}

// A problem of the recipe read at c's place, at the value it is about.
void Report(const SoundProblem& problem, ReadContext& c) {
    c.errors.push_back(DataError{c.file, c.Pointer() + problem.pointer, 0, 0, problem.message});
}

// The clip of a recipe or score object, checked, not rendered; errors go to c.
std::shared_ptr<AudioClip> ReadClip(const Json& j, ReadContext& c, const std::string& name) {
    if (!j.is_object()) {
        c.Error(fmt::format("sound recipe: expected an object, got {}", j.dump()));
        return nullptr;
    }
    // The context may arrive with errors from other fields, so failure means that the count has
    // grown. With 2 errors on entry, a clean recipe still has 2 after reading and goes on.
    const size_t before = c.errors.size();
    // The "tracks" key alone decides for a score, so an object that also has "voices" is read as a
    // score.
    if (j.contains("tracks")) {
        MusicScore s;
        detail::ReadFields(detail::RecordFields<MusicScore>(), &s, j, c, "MusicScore");
        if (c.errors.size() != before) return nullptr;
        if (SoundProblem problem = FindMusicProblem(s)) {
            Report(problem, c);
            return nullptr;
        }
        return AudioClip::FromScore(s, name);
    }
    // Without "voices" the object itself describes the single sound and must give its own kind and
    // length. The keys are looked up in the JSON because the filled struct no longer shows whether
    // a value was given or is a default.
    const bool oneTone = !j.contains("voices");
    if (oneTone &&
        (Missing(j, "kind", c, "sound recipe") || Missing(j, "length", c, "sound recipe")))
        return nullptr;
    SoundRecipe r;
    detail::ReadFields(detail::RecordFields<SoundRecipe>(), &r, j, c, "SoundRecipe");
    if (c.errors.size() != before) return nullptr;
    // These checks wait until the kind has been read. Noise needs no frequency, a tone needs one
    // and a chirp needs both, so a chirp with only "frequency" stops at the missing
    // "endFrequency".
    if (oneTone && r.kind != SoundKind::Noise && Missing(j, "frequency", c, "sound recipe"))
        return nullptr;
    if (oneTone && r.kind == SoundKind::Chirp && Missing(j, "endFrequency", c, "sound recipe"))
        return nullptr;
    if (!oneTone && r.voices.empty()) {
        c.Error("sound recipe: \"voices\" is empty");
        return nullptr;
    }
    if (SoundProblem problem = FindSoundProblem(r)) {
        Report(problem, c);
        return nullptr;
    }
    return AudioClip::FromRecipe(r, name);
}

AudioSystem* CurrentAudio() {
    // Without an engine this gives null, and clips can still be read, just not cached.
    Engine* e = Engine::CurrentOrNull();
    return e != nullptr ? &e->GetService<AudioSystem>() : nullptr;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromRecipeJson(const Json& recipe, std::string name,
                                                     int sampleRate) {
    ReadContext c;
    c.file = name;
    std::shared_ptr<AudioClip> clip = ReadClip(recipe, c, name);
    if (!clip) {
        Log::Error("Clip \"{}\": {}", name, c.errors.empty() ? "bad recipe" : c.errors[0].message);
        return nullptr;
    }
    // ReadClip builds at the default rate. Nothing is rendered yet, so making the clip again at
    // another rate costs only a copy of its description. The name is moved only here because the
    // error log above still needs it.
    if (sampleRate != kDefaultSampleRate) {
        clip = clip->recipe_ ? FromRecipe(*clip->recipe_, std::move(name), sampleRate)
                             : FromScore(*clip->score_, std::move(name), sampleRate);
    }
    return clip;
}

void AudioClip::Check(const Json& recipe, const std::string& file, std::vector<DataError>& errors) {
    // A context of its own keeps the caller's earlier errors out of ReadClip; the new ones are
    // appended at the end. The clip is dropped without being rendered.
    ReadContext c;
    c.file = file;
    ReadClip(recipe, c, file);
    errors.insert(errors.end(), c.errors.begin(), c.errors.end());
}

AudioClipPtr AudioClip::Load(const std::string& path) {
    Engine& e = Engine::Current();
    if (AudioClipPtr cached = e.GetService<AudioSystem>().CachedClip(path)) return cached;
    auto& db = e.GetService<AssetDatabase>();
    ReadContext c;
    c.assets = &db;
    AudioClipPtr clip;
    // Goes through the field reader with the path as a JSON string, so that a clip loaded here and
    // one named in data share a cache entry. The clip starts as null, so null afterwards means
    // that reading failed.
    FieldTraits<AudioClipPtr>::Read(clip, Json(path), c);
    if (!clip) {
        db.Locate(c.errors);
        const DataError* first = c.errors.empty() ? nullptr : &c.errors[0];
        Log::Error("Clip \"{}\": {}", path,
                   first == nullptr      ? std::string("not a sound")
                   : first->file.empty() ? first->message
                                         : first->ToString());
    }
    return clip;
}

Json FieldTraits<AudioClipPtr>::Write(const AudioClipPtr& v, const WriteContext& w) {
    if (!v) return nullptr;
    // The path comes before the content, so a clip read from a file is written as a reference to
    // it and not as an inline copy.
    if (!v->path().empty()) return v->path();
    if (v->recipe()) return FieldTraits<SoundRecipe>::Write(*v->recipe(), w);
    if (v->score()) return detail::WriteFields(detail::RecordFields<MusicScore>(), &*v->score(), w);
    return nullptr;  // made in code: nothing data could rebuild it from
}

void FieldTraits<AudioClipPtr>::Read(AudioClipPtr& v, const Json& j, ReadContext& c) {
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    // Anything but a string leaves the path empty and is treated as inline. Its key is "inline "
    // followed by the JSON text, which keeps it apart from file paths.
    const std::string path = j.is_string() ? j.get<std::string>() : std::string();
    // A file is one clip by its path, an inline recipe one clip by its text.
    const std::string key = path.empty() ? "inline " + j.dump() : path;
    AudioSystem* audio = CurrentAudio();
    if (audio != nullptr) {
        if (AudioClipPtr cached = audio->CachedClip(key)) {
            v = cached;
            return;
        }
    }
    ReadAssetRecord(j, c, [&](const Json& doc, ReadContext& inner) {
        std::shared_ptr<AudioClip> clip =
            ReadClip(doc, inner, path.empty() ? "inline sound" : path);
        // On failure v keeps the value it had, and the problem stands in the context's errors.
        if (!clip) return;
        // Set while the clip is still mutable, as the cache and v hold it as const. Write relies
        // on it to tell file clips from inline ones.
        clip->path_ = path;
        if (audio != nullptr) audio->Keep(key, clip);
        v = clip;
    });
}

}  // namespace engine
