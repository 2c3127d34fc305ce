#include "engine/data/SoundRecipe.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/data/AssetFields.h"

namespace engine {

// Names in files are lower case, as sound designers write them.
void ReflectEnum(EnumReflector<SoundKind>& r) {
    r.Value("tone", SoundKind::Tone);
    r.Value("chirp", SoundKind::Chirp);
    r.Value("noise", SoundKind::Noise);
}

void ReflectEnum(EnumReflector<Wave>& r) {
    r.Value("sine", Wave::Sine);
    r.Value("triangle", Wave::Triangle);
    r.Value("square", Wave::Square);
    r.Value("saw", Wave::Saw);
    r.Value("noise", Wave::Noise);
}

void ReflectEnum(EnumReflector<FilterType>& r) {
    r.Value("none", FilterType::None);
    r.Value("lowpass", FilterType::Lowpass);
    r.Value("highpass", FilterType::Highpass);
    r.Value("bandpass", FilterType::Bandpass);
}

void ReflectEnum(EnumReflector<SweepCurve>& r) {
    r.Value("exponential", SweepCurve::Exponential);
    r.Value("linear", SweepCurve::Linear);
}

void SoundPartial::Reflect(RecordReflector<SoundPartial>& r) {
    r.Field("ratio", &SoundPartial::ratio);
    r.Field("gain", &SoundPartial::gain);
    r.Field("decay", &SoundPartial::decay);
}

void SoundEnvelope::Reflect(RecordReflector<SoundEnvelope>& r) {
    r.Field("attack", &SoundEnvelope::attack);
    r.Field("hold", &SoundEnvelope::hold);
    r.Field("decay", &SoundEnvelope::decay);
    r.Field("sustain", &SoundEnvelope::sustain);
    r.Field("release", &SoundEnvelope::release);
}

void SoundSweep::Reflect(RecordReflector<SoundSweep>& r) {
    r.Field("to", &SoundSweep::to);
    r.Field("semitones", &SoundSweep::semitones);
    r.Field("time", &SoundSweep::time);
    r.Field("curve", &SoundSweep::curve);
}

void SoundFilter::Reflect(RecordReflector<SoundFilter>& r) {
    r.Field("type", &SoundFilter::type);
    r.Field("frequency", &SoundFilter::frequency);
    r.Field("to", &SoundFilter::to);
    r.Field("time", &SoundFilter::time);
    r.Field("q", &SoundFilter::q);
}

void SoundVoice::Reflect(RecordReflector<SoundVoice>& r) {
    r.Field("wave", &SoundVoice::wave);
    r.Field("frequency", &SoundVoice::frequency);
    r.Field("note", &SoundVoice::note);
    r.Field("notes", &SoundVoice::notes);
    r.Field("step", &SoundVoice::step);
    r.Field("start", &SoundVoice::start);
    r.Field("length", &SoundVoice::length);
    r.Field("volume", &SoundVoice::volume);
    r.Field("partials", &SoundVoice::partials);
    r.Field("envelope", &SoundVoice::envelope);
    r.Field("sweep", &SoundVoice::sweep);
    r.Field("filter", &SoundVoice::filter);
    r.Field("seed", &SoundVoice::seed);
}

void SoundRecipe::Reflect(RecordReflector<SoundRecipe>& r) {
    r.Field("kind", &SoundRecipe::kind);
    r.Field("frequency", &SoundRecipe::frequency);
    r.Field("endFrequency", &SoundRecipe::endFrequency);
    r.Field("length", &SoundRecipe::length);
    r.Field("volume", &SoundRecipe::volume);
    r.Field("peak", &SoundRecipe::peak);
    r.Field("voices", &SoundRecipe::voices);
}

Json FieldTraits<SoundRecipe>::Write(const SoundRecipe& v, const WriteContext& w) {
    return detail::WriteFields(detail::RecordFields<SoundRecipe>(), &v, w);
}

void FieldTraits<SoundRecipe>::Read(SoundRecipe& v, const Json& j, ReadContext& c) {
    ReadAssetRecord(j, c, [&v](const Json& value, ReadContext& ctx) {
        const size_t before = ctx.errors.size();
        SoundRecipe next = v;
        detail::ReadFields(detail::RecordFields<SoundRecipe>(), &next, value, ctx,
                           TypeNameOf<SoundRecipe>());
        if (ctx.errors.size() == before) v = std::move(next);
    });
}

Json FieldTraits<MusicNote>::Write(const MusicNote& v, const WriteContext&) {
    Json out = Json::array({v.beat});
    if (v.note.empty()) {
        out.push_back(nullptr);
    } else {
        out.push_back(v.note);
    }
    out.push_back(v.beats);
    out.push_back(v.velocity);
    return out;
}

void FieldTraits<MusicNote>::Read(MusicNote& v, const Json& j, ReadContext& c) {
    if (!j.is_array() || j.empty() || j.size() > 4) {
        ExpectedError(c, "a note [beat, note, beats, velocity]", j);
        return;
    }
    const size_t before = c.errors.size();
    MusicNote next;
    {
        ReadContext::Step s(c, size_t{0});
        FieldTraits<float>::Read(next.beat, j[0], c);
    }
    if (j.size() > 1 && !j[1].is_null()) {
        ReadContext::Step s(c, size_t{1});
        FieldTraits<std::string>::Read(next.note, j[1], c);
    }
    if (j.size() > 2) {
        ReadContext::Step s(c, size_t{2});
        FieldTraits<float>::Read(next.beats, j[2], c);
    }
    if (j.size() > 3) {
        ReadContext::Step s(c, size_t{3});
        FieldTraits<float>::Read(next.velocity, j[3], c);
    }
    if (c.errors.size() == before) v = std::move(next);
}

void MusicTrack::Reflect(RecordReflector<MusicTrack>& r) {
    r.Field("instrument", &MusicTrack::instrument);
    r.Field("volume", &MusicTrack::volume);
    r.Field("repeatEvery", &MusicTrack::repeatEvery);
    r.Field("notes", &MusicTrack::notes);
}

void MusicScore::Reflect(RecordReflector<MusicScore>& r) {
    r.Field("tempo", &MusicScore::tempo);
    r.Field("beatsPerBar", &MusicScore::beatsPerBar);
    r.Field("bars", &MusicScore::bars);
    r.Field("peak", &MusicScore::peak);
    r.Field("instruments", &MusicScore::instruments);
    r.Field("tracks", &MusicScore::tracks);
}

std::optional<float> NoteFrequency(std::string_view name) {
    static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name.size() > 4) return std::nullopt;
    const char letter = name[0];
    if (letter < 'A' || letter > 'G') return std::nullopt;
    int semitone = kSemitones[letter - 'A'];
    size_t i = 1;
    if (name[i] == '#') {
        ++semitone;
        ++i;
    } else if (name[i] == 'b') {
        --semitone;
        ++i;
    }
    const std::string_view octaveText = name.substr(i);
    if (octaveText.empty()) return std::nullopt;
    int octave = 0;
    bool negative = false;
    size_t k = 0;
    if (octaveText[0] == '-') {
        negative = true;
        k = 1;
    }
    if (k >= octaveText.size()) return std::nullopt;
    for (; k < octaveText.size(); ++k) {
        if (octaveText[k] < '0' || octaveText[k] > '9') return std::nullopt;
        octave = octave * 10 + (octaveText[k] - '0');
    }
    if (negative) octave = -octave;
    const int midi = 12 * (octave + 1) + semitone;
    return static_cast<float>(440.0 * std::pow(2.0, (midi - 69) / 12.0));
}

float VoiceFrequency(const SoundVoice& v) {
    if (!v.note.empty()) {
        if (auto f = NoteFrequency(v.note)) return *f;
    }
    return v.frequency;
}

double VoiceEnd(const SoundVoice& v) {
    const size_t count = std::max<size_t>(1, v.notes.size());
    return double(v.start) + double(v.step) * double(count - 1) + double(v.length);
}

double RecipeLength(const SoundRecipe& r) {
    if (r.voices.empty() || r.length > 0) return r.length;
    double end = 0;
    for (const SoundVoice& v : r.voices) end = std::max(end, VoiceEnd(v));
    return end;
}

double SecondsPerBeat(const MusicScore& s) {
    return 60.0 / double(s.tempo);
}

double ScoreLength(const MusicScore& s) {
    return double(s.bars) * double(s.beatsPerBar) * SecondsPerBeat(s);
}

namespace {

std::string Bad(std::string_view where, std::string_view key, float v, std::string_view want) {
    return fmt::format("{}\"{}\" must be {}, got {}", where, key, want, v);
}

bool Finite(float v) {
    return std::isfinite(v);
}

// Problems of one voice; in a score the voice's own start, notes and step are not used.
std::string CheckVoice(const SoundVoice& v, const std::string& where, bool inScore) {
    auto positive = [&](const char* key, float x) {
        return Finite(x) && x > 0 ? std::string() : Bad(where, key, x, "greater than 0");
    };
    auto atLeastZero = [&](const char* key, float x) {
        return Finite(x) && x >= 0 ? std::string() : Bad(where, key, x, "0 or more");
    };
    std::string p;
    if (v.wave != Wave::Noise && v.note.empty() &&
        !(p = positive("frequency", v.frequency)).empty())
        return p;
    if (!v.note.empty() && !NoteFrequency(v.note))
        return fmt::format("{}\"note\" must be a note name such as \"C#5\", got \"{}\"", where,
                           v.note);
    if (!inScore) {
        for (const std::string& n : v.notes) {
            if (!NoteFrequency(n))
                return fmt::format("{}\"notes\" must hold note names such as \"C#5\", got \"{}\"",
                                   where, n);
        }
        if (!(p = atLeastZero("step", v.step)).empty()) return p;
        if (!(p = atLeastZero("start", v.start)).empty()) return p;
    }
    if (!(p = positive("length", v.length)).empty()) return p;
    if (v.length > kMaxSoundLength)
        return Bad(where, "length", v.length, fmt::format("at most {}", kMaxSoundLength));
    if (!(p = atLeastZero("volume", v.volume)).empty()) return p;
    for (size_t i = 0; i < v.partials.size(); ++i) {
        const SoundPartial& s = v.partials[i];
        const std::string at = fmt::format("{}partial {}: ", where, i);
        if (!Finite(s.ratio) || s.ratio <= 0) return Bad(at, "ratio", s.ratio, "greater than 0");
        if (!Finite(s.gain) || s.gain < 0) return Bad(at, "gain", s.gain, "0 or more");
        if (!Finite(s.decay) || s.decay <= 0) return Bad(at, "decay", s.decay, "greater than 0");
    }
    const SoundEnvelope& e = v.envelope;
    for (auto [key, x] : {std::pair{"attack", e.attack},
                          {"hold", e.hold},
                          {"decay", e.decay},
                          {"release", e.release}}) {
        if (!Finite(x) || x < 0) return Bad(where + "envelope: ", key, x, "0 or more");
    }
    if (!Finite(e.sustain) || e.sustain < 0 || e.sustain > 1)
        return Bad(where + "envelope: ", "sustain", e.sustain, "between 0 and 1");
    if (!Finite(v.sweep.to) || v.sweep.to < 0)
        return Bad(where + "sweep: ", "to", v.sweep.to, "0 or more");
    if (!Finite(v.sweep.semitones) || std::fabs(v.sweep.semitones) > 96)
        return Bad(where + "sweep: ", "semitones", v.sweep.semitones, "between -96 and 96");
    if (!Finite(v.sweep.time) || v.sweep.time < 0)
        return Bad(where + "sweep: ", "time", v.sweep.time, "0 or more");
    const SoundFilter& f = v.filter;
    if (f.type != FilterType::None) {
        if (!Finite(f.frequency) || f.frequency <= 0)
            return Bad(where + "filter: ", "frequency", f.frequency, "greater than 0");
        if (!Finite(f.to) || f.to < 0) return Bad(where + "filter: ", "to", f.to, "0 or more");
        if (!Finite(f.time) || f.time < 0)
            return Bad(where + "filter: ", "time", f.time, "0 or more");
        if (!Finite(f.q) || f.q <= 0) return Bad(where + "filter: ", "q", f.q, "greater than 0");
    }
    return {};
}

// Seconds of sound a recipe may render in all (voices x notes x partials x length).
constexpr double kMaxRenderSeconds = 600;

std::string CheckPeak(float peak) {
    if (!Finite(peak) || peak > 0 || peak < -60) return Bad("", "peak", peak, "between -60 and 0");
    return {};
}

}  // namespace

std::string CheckSoundRecipe(const SoundRecipe& r) {
    const std::string where = "sound recipe: ";
    if (r.voices.empty()) {
        if (!Finite(r.length) || r.length <= 0)
            return Bad(where, "length", r.length, "greater than 0");
        if (r.length > kMaxSoundLength)
            return Bad(where, "length", r.length, fmt::format("at most {}", kMaxSoundLength));
        if (r.kind != SoundKind::Noise && (!Finite(r.frequency) || r.frequency <= 0))
            return Bad(where, "frequency", r.frequency, "greater than 0");
        if (r.kind == SoundKind::Chirp && (!Finite(r.endFrequency) || r.endFrequency <= 0))
            return Bad(where, "endFrequency", r.endFrequency, "greater than 0");
        if (!Finite(r.volume) || r.volume < 0 || r.volume > 1)
            return Bad(where, "volume", r.volume, "between 0 and 1");
        return {};
    }
    if (std::string p = CheckPeak(r.peak); !p.empty()) return where + p;
    if (!Finite(r.length) || r.length < 0) return Bad(where, "length", r.length, "0 or more");
    for (size_t i = 0; i < r.voices.size(); ++i) {
        std::string p = CheckVoice(r.voices[i], fmt::format("{}voice {}: ", where, i), false);
        if (!p.empty()) return p;
    }
    const auto length = static_cast<float>(RecipeLength(r));
    if (length > kMaxSoundLength)
        return Bad(where, "length", length, fmt::format("at most {}", kMaxSoundLength));
    // Rendering costs a sample per partial per note: bounded, so no file can stall a load.
    double work = 0;
    for (const SoundVoice& v : r.voices) {
        work += double(std::max<size_t>(1, v.notes.size())) *
                double(std::max<size_t>(1, v.partials.size())) * v.length;
    }
    if (work > kMaxRenderSeconds)
        return fmt::format("{}too much to render: {:.0f} s of partials, at most {:.0f}", where,
                           work, kMaxRenderSeconds);
    return {};
}

std::string CheckMusicScore(const MusicScore& s) {
    const std::string where = "music score: ";
    if (!Finite(s.tempo) || s.tempo <= 0) return Bad(where, "tempo", s.tempo, "greater than 0");
    if (s.beatsPerBar < 1) return Bad(where, "beatsPerBar", s.beatsPerBar, "1 or more");
    if (s.bars < 1) return Bad(where, "bars", s.bars, "1 or more");
    if (std::string p = CheckPeak(s.peak); !p.empty()) return where + p;
    if (ScoreLength(s) > kMaxMusicLength)
        return fmt::format("{}the loop lasts {:.1f} s, longer than {} s", where, ScoreLength(s),
                           kMaxMusicLength);
    for (const auto& [name, voice] : s.instruments) {
        std::string p = CheckVoice(voice, fmt::format("{}instrument \"{}\": ", where, name), true);
        if (!p.empty()) return p;
    }
    const double beats = double(s.bars) * s.beatsPerBar;
    for (size_t t = 0; t < s.tracks.size(); ++t) {
        const MusicTrack& track = s.tracks[t];
        const std::string at = fmt::format("{}track {}: ", where, t);
        if (!s.instruments.count(track.instrument))
            return fmt::format("{}no instrument \"{}\"", at, track.instrument);
        if (!Finite(track.volume) || track.volume < 0)
            return Bad(at, "volume", track.volume, "0 or more");
        if (!Finite(track.repeatEvery) || track.repeatEvery < 0)
            return Bad(at, "repeatEvery", track.repeatEvery, "0 or more");
        for (size_t n = 0; n < track.notes.size(); ++n) {
            const MusicNote& note = track.notes[n];
            const std::string atNote = fmt::format("{}note {}: ", at, n);
            if (!Finite(note.beat) || note.beat < 0 || note.beat >= beats)
                return fmt::format("{}beat {} is outside the loop's {} beats", atNote, note.beat,
                                   beats);
            if (!note.note.empty() && !NoteFrequency(note.note))
                return fmt::format("{}\"{}\" is not a note name such as \"C#5\"", atNote,
                                   note.note);
            if (!Finite(note.beats) || note.beats < 0)
                return Bad(atNote, "beats", note.beats, "0 or more");
            if (!Finite(note.velocity) || note.velocity < 0)
                return Bad(atNote, "velocity", note.velocity, "0 or more");
        }
    }
    // Every note is mixed in for its whole length, each time it repeats: bounded, so no file can
    // stall a load.
    double work = 0;
    for (const MusicTrack& track : s.tracks) {
        const SoundVoice& voice = s.instruments.at(track.instrument);
        double seconds = 0;
        for (const MusicNote& note : track.notes)
            seconds += note.beats > 0 ? note.beats * SecondsPerBeat(s) : double(voice.length);
        work += seconds * (track.repeatEvery > 0 ? std::ceil(beats / track.repeatEvery) : 1.0);
    }
    if (work > kMaxRenderSeconds * 4)
        return fmt::format("{}too much to render: {:.0f} s of notes, at most {:.0f}", where, work,
                           kMaxRenderSeconds * 4);
    return {};
}

}  // namespace engine
