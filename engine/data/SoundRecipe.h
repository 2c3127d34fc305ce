#pragma once
// Sounds and music described as data, synthesised by the engine (engine/audio/AudioClip.h).
//
// A sound recipe is a list of layered voices, summed and scaled so the loudest sample sits at
// "peak" dBFS:
//   {"peak": -3, "length": 0.3, "voices": [VOICE, ...]}
//     peak      level of the loudest sample, dBFS (default -3)
//     length    seconds; default: until the last voice has ended
// A voice is one oscillator (or noise) with its envelope, pitch sweep and filter:
//   {"wave": "sine", "frequency": 2200, "start": 0, "length": 0.12, "volume": 1,
//    "partials": [{"ratio": 1}, {"ratio": 1.41, "gain": 0.5, "decay": 0.6}],
//    "envelope": {"attack": 0, "hold": 0, "decay": 0.09, "sustain": 0, "release": 0.01},
//    "sweep": {"to": 120, "time": 0.04, "curve": "exponential"},
//    "filter": {"type": "bandpass", "frequency": 400, "to": 2000, "time": 0.25, "q": 1.5}}
//     wave       "sine", "triangle", "square", "saw" (band-limited) or "noise" (white)
//     frequency  Hz of the fundamental; or "note": "C6" (A4 = 440 Hz, "#" and "b" allowed)
//     notes      ["C6", "E6", "G6"]: the voice once per note, each "step" seconds after the last
//     start      seconds from the clip's start; length: seconds the voice lasts, release included
//     volume     linear, against the other voices
//     partials   copies of the wave at ratio x frequency with their own gain, and their decay
//                time scaled by "decay" (a bell's upper partials die first); default one at 1
//     envelope   attack (linear rise, s), hold (s), decay (s to fall by 60 dB towards
//                "sustain"; 0 keeps full level), sustain (0-1), release (fade at the voice's
//                end, s; at least 1 ms so a voice never stops on a step)
//     sweep      pitch glide from frequency to "to" Hz, or by "semitones" (from each note),
//                over "time" s (default: the voice's length), exponential or linear; none when
//                both are 0
//     filter     "lowpass", "highpass" or "bandpass" (or "none"), cutoff "frequency", swept
//                exponentially to "to" over "time" (default: the voice's length), resonance "q"
//     seed       of the noise, so a recipe always renders the same samples
//   Left out: a 0.2 s sine at 440 Hz, volume 1, one partial, attack 2 ms, no decay, release
//   10 ms, no sweep, no filter (q 0.707). A clip lasts at most 30 s and renders at most 600 s
//   of partials (voices x notes x partials x length), so no file can stall a load.
// The older one-tone form {"kind": "tone" | "chirp" | "noise", "frequency", "endFrequency",
// "length", "volume"} is read too: one voice faded 5 ms in and up to 50 ms out, at its own volume.
//
// A music score is a loop of bars played by named instruments (voices as above; their own
// start, notes and step are not used), rendered once into one looping clip. A note that rings
// past the loop's end carries on at its start, so the loop joins without a step:
//   {"tempo": 118, "beatsPerBar": 4, "bars": 8, "peak": -3,
//    "instruments": {"bass": VOICE, ...},
//    "tracks": [{"instrument": "bass", "volume": 0.7, "repeatEvery": 4,
//                "notes": [[0, "C2", 1], [1.5, "G2", 0.5, 0.8], [3]]}]}
//     notes        [beat, note, beats, velocity]: start beat, pitch (null or left out: the
//                  instrument's own), length in beats (left out: the instrument's length) and
//                  a gain (default 1)
//     repeatEvery  beats after which the notes play again, to the loop's end (0: once)
//   A loop lasts at most 120 s and its notes sound for at most 2400 s in all.
// Recipes and scores are given inline in files or named by path.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/FieldTraitsFwd.h"
#include "engine/data/ReflectFwd.h"

namespace engine {

enum class SoundKind { Tone, Chirp, Noise };
// Written "tone", "chirp", "noise".
void ReflectEnum(EnumReflector<SoundKind>& r);

enum class Wave { Sine, Triangle, Square, Saw, Noise };
// Written "sine", "triangle", "square", "saw", "noise".
void ReflectEnum(EnumReflector<Wave>& r);

enum class FilterType { None, Lowpass, Highpass, Bandpass };
// Written "none", "lowpass", "highpass", "bandpass".
void ReflectEnum(EnumReflector<FilterType>& r);

enum class SweepCurve { Exponential, Linear };
// Written "exponential", "linear".
void ReflectEnum(EnumReflector<SweepCurve>& r);

struct SoundPartial {
    float ratio = 1.0f;
    float gain = 1.0f;
    float decay = 1.0f;
    bool operator==(const SoundPartial&) const = default;
    static void Reflect(RecordReflector<SoundPartial>& r);
};

struct SoundEnvelope {
    float attack = 0.002f;
    float hold = 0.0f;
    float decay = 0.0f;
    float sustain = 0.0f;
    float release = 0.01f;
    bool operator==(const SoundEnvelope&) const = default;
    static void Reflect(RecordReflector<SoundEnvelope>& r);
};

struct SoundSweep {
    float to = 0.0f;
    float semitones = 0.0f;
    float time = 0.0f;
    SweepCurve curve = SweepCurve::Exponential;
    bool operator==(const SoundSweep&) const = default;
    static void Reflect(RecordReflector<SoundSweep>& r);
};

struct SoundFilter {
    FilterType type = FilterType::None;
    float frequency = 1000.0f;
    float to = 0.0f;
    float time = 0.0f;
    float q = 0.707f;
    bool operator==(const SoundFilter&) const = default;
    static void Reflect(RecordReflector<SoundFilter>& r);
};

struct SoundVoice {
    Wave wave = Wave::Sine;
    float frequency = 440.0f;
    std::string note{};
    std::vector<std::string> notes{};
    float step = 0.1f;
    float start = 0.0f;
    float length = 0.2f;
    float volume = 1.0f;
    std::vector<SoundPartial> partials{};
    SoundEnvelope envelope{};
    SoundSweep sweep{};
    SoundFilter filter{};
    int seed = 1;
    bool operator==(const SoundVoice&) const = default;
    static void Reflect(RecordReflector<SoundVoice>& r);
};

struct SoundRecipe {
    // The one-tone form, used when there are no voices.
    SoundKind kind = SoundKind::Tone;
    float frequency = 440.0f;
    float endFrequency = 440.0f;
    float length = 0.0f;  // seconds; 0 with voices: until the last one ends
    float volume = 1.0f;
    // The layered form.
    float peak = -3.0f;
    std::vector<SoundVoice> voices{};
    bool operator==(const SoundRecipe&) const = default;
    static void Reflect(RecordReflector<SoundRecipe>& r);
};

template <>
struct FieldTraits<SoundRecipe> {
    static Json Write(const SoundRecipe& v, const WriteContext& w);
    static void Read(SoundRecipe& v, const Json& j, ReadContext& c);
    static void Remap(SoundRecipe&, const Remapper&) {}
};

struct MusicNote {
    float beat = 0.0f;
    std::string note{};  // empty: the instrument's own pitch
    float beats = 0.0f;  // 0: the instrument's own length
    float velocity = 1.0f;
    bool operator==(const MusicNote&) const = default;
};

// Written as an array [beat, note, beats, velocity]; all but the beat may be left out.
template <>
struct FieldTraits<MusicNote> {
    static Json Write(const MusicNote& v, const WriteContext& w);
    static void Read(MusicNote& v, const Json& j, ReadContext& c);
    static void Remap(MusicNote&, const Remapper&) {}
};

struct MusicTrack {
    std::string instrument{};
    float volume = 1.0f;
    float repeatEvery = 0.0f;
    std::vector<MusicNote> notes{};
    bool operator==(const MusicTrack&) const = default;
    static void Reflect(RecordReflector<MusicTrack>& r);
};

struct MusicScore {
    float tempo = 118.0f;
    int beatsPerBar = 4;
    int bars = 8;
    float peak = -3.0f;
    std::map<std::string, SoundVoice> instruments{};
    std::vector<MusicTrack> tracks{};
    bool operator==(const MusicScore&) const = default;
    static void Reflect(RecordReflector<MusicScore>& r);
};

// Longest clip a recipe may make, and longest loop a score may make, in seconds.
inline constexpr float kMaxSoundLength = 30.0f;
inline constexpr float kMaxMusicLength = 120.0f;

// Hz of a note name such as "A4" (440), "C#5" or "Bb3"; none for anything else.
std::optional<float> NoteFrequency(std::string_view name);
// The voice's fundamental: its note when it names one, else its frequency.
float VoiceFrequency(const SoundVoice& v);
// When the voice's last note ends, in seconds from the clip's start.
double VoiceEnd(const SoundVoice& v);
// Seconds of the clip the recipe makes.
double RecipeLength(const SoundRecipe& r);
// Seconds of one pass of the loop.
double ScoreLength(const MusicScore& s);
double SecondsPerBeat(const MusicScore& s);

// What is wrong with a recipe or score: where (a JSON pointer into it) and what; none when it can
// be rendered.
struct SoundProblem {
    std::string pointer;
    std::string message;
    explicit operator bool() const { return !message.empty(); }
};
SoundProblem FindSoundProblem(const SoundRecipe& r);
SoundProblem FindMusicProblem(const MusicScore& s);
// The message alone: empty when the recipe or score can be rendered.
std::string CheckSoundRecipe(const SoundRecipe& r);
std::string CheckMusicScore(const MusicScore& s);

}  // namespace engine
