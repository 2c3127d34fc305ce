/*
 * Turns sound recipes and music scores into checked data: one half maps the records to and from
 * JSON, the other works out pitches and lengths and looks for values that must not reach
 * rendering. Reading reports malformed JSON through the ReadContext, while range and cross-field
 * rules wait for FindSoundProblem and FindMusicProblem, which work on a filled record however it
 * was made. Those two share CheckVoice and the Checker helper, stop at the first problem and
 * return it with its JSON pointer. The timing helpers divide and multiply without checks of their
 * own, so the finders test their inputs before calling them.
 */
#include "engine/data/SoundRecipe.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/data/AssetFields.h"
#include "engine/data/Reflect.h"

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

// The keys given here are spelled again as string literals in CheckVoice, which builds its
// pointers and messages from them. Renaming a key means changing both places, or a problem will
// point at a field the file does not have.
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

// Both forms share this one record. FindSoundProblem tells them apart by whether voices is empty,
// not by kind, so kind, frequency, endFrequency and volume go unchecked once a voice is present,
// while length counts in both forms.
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

// Hands ReadAssetRecord a callback that does the field reading, so the callback works on the value
// and context it is passed, not on j and c.
void FieldTraits<SoundRecipe>::Read(SoundRecipe& v, const Json& j, ReadContext& c) {
    ReadAssetRecord(j, c, [&v](const Json& value, ReadContext& ctx) {
        const size_t before = ctx.errors.size();
        // Fields are read into a copy of the current value, so a failure halfway through cannot
        // leave v with a mix of old and new fields.
        SoundRecipe next = v;
        detail::ReadFields(detail::RecordFields<SoundRecipe>(), &next, value, ctx,
                           TypeNameOf<SoundRecipe>());
        // The error count is compared with the one taken at the start, because the context may
        // already hold errors from other records, and those must not block this one.
        if (ctx.errors.size() == before) v = std::move(next);
    });
}

// Writes all four elements even when they hold defaults, because position gives them their
// meaning. An empty note becomes null, which Read skips, so it comes back empty: beat 3 with no
// pitch, beats 0 and velocity 1 is written [3, null, 0, 1].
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

// Takes one to four elements. Reading starts from a default note and not from v, so elements left
// out get the defaults and not the old values: [3] gives beat 3, an empty note, beats 0 and
// velocity 1.
void FieldTraits<MusicNote>::Read(MusicNote& v, const Json& j, ReadContext& c) {
    if (!j.is_array() || j.empty() || j.size() > 4) {
        ExpectedError(c, "a note [beat, note, beats, velocity]", j);
        return;
    }
    const size_t before = c.errors.size();
    MusicNote next;
    {
        // Each Step lives in its own block, so it is gone before the next element's Step is made.
        ReadContext::Step s(c, size_t{0});
        FieldTraits<float>::Read(next.beat, j[0], c);
    }
    // Null stands for the instrument's own pitch and leaves the note empty; it is skipped here so
    // that it is not read as a string.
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
    // As with recipes, v changes only if this note added no errors.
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

// Parses a capital letter, at most one "#" or "b", then an octave that may be negative. "C#5"
// gives semitone 0 + 1 = 1, MIDI number 12 * 6 + 1 = 73 and 440 * 2^(4/12), about 554.4 Hz.
// Lower-case letters, a missing octave and trailing characters all give none.
std::optional<float> NoteFrequency(std::string_view name) {
    static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    // At least two characters makes name[1] valid below. At most four leaves no more than three
    // octave digits, so the int cannot overflow, and still fits "C#-1".
    if (name.size() < 2 || name.size() > 4) return std::nullopt;
    const char letter = name[0];
    if (letter < 'A' || letter > 'G') return std::nullopt;
    // Semitones count up from C, where the octave number changes, which is why A and B have the
    // highest values although they come first in the table.
    int semitone = kSemitones[letter - 'A'];
    size_t i = 1;
    if (name[i] == '#') {
        ++semitone;
        ++i;
    } else if (name[i] == 'b') {
        // The result may leave 0 to 11 and needs no wrapping: "Cb4" gives -1 and MIDI number 59,
        // the same as "B3".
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
    // A minus sign with no digit after it, as in "C-", is not a note.
    if (k >= octaveText.size()) return std::nullopt;
    for (; k < octaveText.size(); ++k) {
        if (octaveText[k] < '0' || octaveText[k] > '9') return std::nullopt;
        octave = octave * 10 + (octaveText[k] - '0');
    }
    if (negative) octave = -octave;
    // MIDI numbering puts C-1 at 0, hence the octave + 1; A4 comes out as 12 * 5 + 9 = 69, the 440
    // Hz reference used in the next step.
    const int midi = 12 * (octave + 1) + semitone;
    return static_cast<float>(440.0 * std::pow(2.0, (midi - 69) / 12.0));
}

// A note that does not parse falls back to frequency without a word, so CheckVoice has to report
// bad names. The notes list plays no part here.
float VoiceFrequency(const SoundVoice& v) {
    if (!v.note.empty()) {
        if (auto f = NoteFrequency(v.note)) return *f;
    }
    return v.frequency;
}

// The last note starts count - 1 steps after the first: start 0.1, three notes, step 0.1 and
// length 0.2 end at 0.1 + 0.2 + 0.2 = 0.5 s. A voice without notes counts as one, which also keeps
// the unsigned count - 1 from wrapping round.
double VoiceEnd(const SoundVoice& v) {
    const size_t count = std::max<size_t>(1, v.notes.size());
    return double(v.start) + double(v.step) * double(count - 1) + double(v.length);
}

// A length above 0 wins over the voices, even when it is shorter than they are. Without one, the
// voice that ends last decides, which need not be the last in the list.
double RecipeLength(const SoundRecipe& r) {
    if (r.voices.empty() || r.length > 0) return r.length;
    double end = 0;
    for (const SoundVoice& v : r.voices) end = std::max(end, VoiceEnd(v));
    return end;
}

// The tempo must not be 0. At 120 beats per minute a beat lasts 0.5 s.
double SecondsPerBeat(const MusicScore& s) {
    return 60.0 / double(s.tempo);
}

double ScoreLength(const MusicScore& s) {
    return double(s.bars) * double(s.beatsPerBar) * SecondsPerBeat(s);
}

namespace {

// Seconds of sound a recipe may render in all (voices x notes x partials x length).
constexpr double kMaxRenderSeconds = 600;

// Needed beside the range tests: infinity passes "v > 0", and NaN passes a test written as "v < 0
// || v > 1" because both comparisons are false.
bool Finite(float v) {
    return std::isfinite(v);
}

// The checks of one record: where it is (a JSON pointer) and how messages about it start.
class Checker {
public:
    Checker(std::string pointer, std::string label)
        : pointer_(std::move(pointer)), label_(std::move(label)) {}
    // A checker for the record under key, whose messages add label.
    Checker In(std::string_view key, std::string_view label) const {
        // The new pointer is built on a copy, so one parent can hand out checkers for many
        // children.
        std::string p = pointer_;
        AppendPointerToken(p, key);
        return Checker(p, label_ + std::string(label));
    }
    // An index has only digits and so needs no escaping in a JSON pointer. From the checker at
    // "/voices", At(2, "voice 2: ") yields "/voices/2", and its messages start with "sound recipe:
    // voice 2: ".
    Checker At(size_t index, std::string_view label) const {
        return Checker(pointer_ + "/" + std::to_string(index), label_ + std::string(label));
    }
    // key with value v, which must be want.
    SoundProblem Bad(std::string_view key, float v, std::string_view want) const {
        return Say(key, fmt::format("\"{}\" must be {}, got {}", key, want, v));
    }
    // An empty key places the problem on the record itself. The message must carry text, since a
    // SoundProblem counts as a problem only when its message is not empty.
    SoundProblem Say(std::string_view key, const std::string& message) const {
        std::string p = pointer_;
        if (!key.empty()) AppendPointerToken(p, key);
        return {p, label_ + message};
    }
    // Success is an empty SoundProblem, which converts to false; this lets callers write "if
    // (SoundProblem p = ...) return p".
    SoundProblem Positive(std::string_view key, float v) const {
        return Finite(v) && v > 0 ? SoundProblem{} : Bad(key, v, "greater than 0");
    }
    SoundProblem AtLeastZero(std::string_view key, float v) const {
        return Finite(v) && v >= 0 ? SoundProblem{} : Bad(key, v, "0 or more");
    }
    SoundProblem Peak(float peak) const {
        return Finite(peak) && peak <= 0 && peak >= -60 ? SoundProblem{}
                                                        : Bad("peak", peak, "between -60 and 0");
    }

private:
    std::string pointer_;
    std::string label_;
};

// The first of the problems given that is one.
SoundProblem First(std::initializer_list<SoundProblem> problems) {
    // All the checks in the braces have run before this loop starts, so the order decides only
    // which problem is reported. A check that relies on an earlier one having passed does not
    // belong in the same list.
    for (const SoundProblem& p : problems)
        if (p) return p;
    return {};
}

// Problems of one voice; in a score the voice's own start, notes and step are not used.
SoundProblem CheckVoice(const SoundVoice& v, const Checker& at, bool inScore) {
    // Noise has no pitch, and a voice with a note takes its pitch from there, so frequency is
    // tested only when it would be used.
    if (v.wave != Wave::Noise && v.note.empty()) {
        if (SoundProblem p = at.Positive("frequency", v.frequency)) return p;
    }
    if (!v.note.empty() && !NoteFrequency(v.note))
        return at.Say(
            "note",
            fmt::format("\"note\" must be a note name such as \"C#5\", got \"{}\"", v.note));
    if (!inScore) {
        for (size_t i = 0; i < v.notes.size(); ++i) {
            if (!NoteFrequency(v.notes[i])) {
                // The pointer leads to the one bad name, such as "/voices/0/notes/2", not to the
                // whole list.
                return at.In("notes", "")
                    .Say(std::to_string(i),
                         fmt::format("\"notes\" must hold note names such as \"C#5\", got \"{}\"",
                                     v.notes[i]));
            }
        }
        if (SoundProblem p =
                First({at.AtLeastZero("step", v.step), at.AtLeastZero("start", v.start)}))
            return p;
    }
    if (SoundProblem p = at.Positive("length", v.length)) return p;
    if (v.length > kMaxSoundLength)
        return at.Bad("length", v.length, fmt::format("at most {}", kMaxSoundLength));
    if (SoundProblem p = at.AtLeastZero("volume", v.volume)) return p;
    for (size_t i = 0; i < v.partials.size(); ++i) {
        const SoundPartial& s = v.partials[i];
        const Checker partial = at.In("partials", "").At(i, fmt::format("partial {}: ", i));
        if (SoundProblem p =
                First({partial.Positive("ratio", s.ratio), partial.AtLeastZero("gain", s.gain),
                       partial.Positive("decay", s.decay)}))
            return p;
    }
    const SoundEnvelope& e = v.envelope;
    const Checker envelope = at.In("envelope", "envelope: ");
    if (SoundProblem p = First(
            {envelope.AtLeastZero("attack", e.attack), envelope.AtLeastZero("hold", e.hold),
             envelope.AtLeastZero("decay", e.decay), envelope.AtLeastZero("release", e.release)}))
        return p;
    if (!Finite(e.sustain) || e.sustain < 0 || e.sustain > 1)
        return envelope.Bad("sustain", e.sustain, "between 0 and 1");
    const Checker sweep = at.In("sweep", "sweep: ");
    if (SoundProblem p = sweep.AtLeastZero("to", v.sweep.to)) return p;
    // Semitones may be negative for a downward glide, so this field has a range of its own, eight
    // octaves either way.
    if (!Finite(v.sweep.semitones) || std::fabs(v.sweep.semitones) > 96)
        return sweep.Bad("semitones", v.sweep.semitones, "between -96 and 96");
    if (SoundProblem p = sweep.AtLeastZero("time", v.sweep.time)) return p;
    const SoundFilter& f = v.filter;
    // With type "none" the other filter fields are ignored, whatever they hold.
    if (f.type != FilterType::None) {
        const Checker filter = at.In("filter", "filter: ");
        if (SoundProblem p =
                First({filter.Positive("frequency", f.frequency), filter.AtLeastZero("to", f.to),
                       filter.AtLeastZero("time", f.time), filter.Positive("q", f.q)}))
            return p;
    }
    return {};
}

}  // namespace

SoundProblem FindSoundProblem(const SoundRecipe& r) {
    const Checker at("", "sound recipe: ");
    if (r.voices.empty()) {
        if (SoundProblem p = at.Positive("length", r.length)) return p;
        if (r.length > kMaxSoundLength)
            return at.Bad("length", r.length, fmt::format("at most {}", kMaxSoundLength));
        // Only the fields the kind uses are tested: noise needs no frequency, and endFrequency
        // matters to a chirp alone.
        if (r.kind != SoundKind::Noise) {
            if (SoundProblem p = at.Positive("frequency", r.frequency)) return p;
        }
        if (r.kind == SoundKind::Chirp) {
            if (SoundProblem p = at.Positive("endFrequency", r.endFrequency)) return p;
        }
        if (!Finite(r.volume) || r.volume < 0 || r.volume > 1)
            return at.Bad("volume", r.volume, "between 0 and 1");
        return {};
    }
    // Unlike the one-tone form, a length of 0 is allowed here; RecipeLength then takes it from the
    // voices.
    if (SoundProblem p = First({at.Peak(r.peak), at.AtLeastZero("length", r.length)})) return p;
    const Checker voices = at.In("voices", "");
    for (size_t i = 0; i < r.voices.size(); ++i) {
        if (SoundProblem p =
                CheckVoice(r.voices[i], voices.At(i, fmt::format("voice {}: ", i)), false))
            return p;
    }
    // Measured after the voices have passed, because it may be derived from their start, step and
    // length. Each voice can be within the limit and still end too late: start 28, two notes, step
    // 1 and length 2 end at 31 s.
    const auto length = static_cast<float>(RecipeLength(r));
    if (length > kMaxSoundLength)
        return at.Bad("length", length, fmt::format("at most {}", kMaxSoundLength));
    // Rendering costs a sample per partial per note: bounded, so no file can stall a load.
    double work = 0;
    // A voice without notes or partials still counts as one of each. Three notes with two partials
    // of 0.5 s cost 3 s, and 20 partials of 30 s reach exactly 600, which is still accepted. A
    // shorter recipe length does not lower the sum.
    for (const SoundVoice& v : r.voices) {
        work += double(std::max<size_t>(1, v.notes.size())) *
                double(std::max<size_t>(1, v.partials.size())) * v.length;
    }
    if (work > kMaxRenderSeconds)
        return at.Say("voices",
                      fmt::format("too much to render: {:.0f} s of partials, at most {:.0f}", work,
                                  kMaxRenderSeconds));
    return {};
}

// The order matters: tempo is tested before ScoreLength divides by it, and the track checks
// establish what the work sum at the end relies on.
SoundProblem FindMusicProblem(const MusicScore& s) {
    const Checker at("", "music score: ");
    if (SoundProblem p = at.Positive("tempo", s.tempo)) return p;
    if (s.beatsPerBar < 1) return at.Bad("beatsPerBar", float(s.beatsPerBar), "1 or more");
    if (s.bars < 1) return at.Bad("bars", float(s.bars), "1 or more");
    if (SoundProblem p = at.Peak(s.peak)) return p;
    if (ScoreLength(s) > kMaxMusicLength)
        return at.Say("tempo", fmt::format("the loop lasts {:.1f} s, longer than {} s",
                                           ScoreLength(s), kMaxMusicLength));
    const Checker instruments = at.In("instruments", "");
    for (const auto& [name, voice] : s.instruments) {
        if (SoundProblem p = CheckVoice(
                voice, instruments.In(name, fmt::format("instrument \"{}\": ", name)), true))
            return p;
    }
    const double beats = double(s.bars) * s.beatsPerBar;
    const Checker tracks = at.In("tracks", "");
    for (size_t t = 0; t < s.tracks.size(); ++t) {
        const MusicTrack& track = s.tracks[t];
        const Checker tr = tracks.At(t, fmt::format("track {}: ", t));
        // This test also makes the instruments.at call in the work sum below certain to find its
        // entry.
        if (!s.instruments.count(track.instrument))
            return tr.Say("instrument", fmt::format("no instrument \"{}\"", track.instrument));
        if (SoundProblem p = First({tr.AtLeastZero("volume", track.volume),
                                    tr.AtLeastZero("repeatEvery", track.repeatEvery)}))
            return p;
        const Checker notes = tr.In("notes", "");
        for (size_t n = 0; n < track.notes.size(); ++n) {
            const MusicNote& note = track.notes[n];
            const Checker nt = notes.At(n, fmt::format("note {}: ", n));
            // The loop's end is excluded, as it is the start of the next pass: with 8 bars of 4
            // beats, 31.5 is accepted and 32 is not.
            if (!Finite(note.beat) || note.beat < 0 || note.beat >= beats)
                return nt.Say(
                    "0", fmt::format("beat {} is outside the loop's {} beats", note.beat, beats));
            // An empty name is valid and means the instrument's own pitch.
            if (!note.note.empty() && !NoteFrequency(note.note))
                return nt.Say("1",
                              fmt::format("\"{}\" is not a note name such as \"C#5\"", note.note));
            if (SoundProblem p = First({nt.AtLeastZero("beats", note.beats),
                                        nt.AtLeastZero("velocity", note.velocity)}))
                return p;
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
        // A part pass at the loop's end counts as a whole one: over 32 beats, repeatEvery 4 gives
        // 8 passes and 5 gives 7. At tempo 120 a 2-beat note lasts 1 s, so repeated every 4 beats
        // it adds 8 s. A repeatEvery of 0 plays the notes once.
        work += seconds * (track.repeatEvery > 0 ? std::ceil(beats / track.repeatEvery) : 1.0);
    }
    if (work > kMaxRenderSeconds * 4)
        return at.Say("tracks", fmt::format("too much to render: {:.0f} s of notes, at most {:.0f}",
                                            work, kMaxRenderSeconds * 4));
    return {};
}

// Drops the pointer, for callers that need only the text.
std::string CheckSoundRecipe(const SoundRecipe& r) {
    return FindSoundProblem(r).message;
}

std::string CheckMusicScore(const MusicScore& s) {
    return FindMusicProblem(s).message;
}

}  // namespace engine
