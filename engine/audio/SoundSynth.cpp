/*
 * Turns recipes and scores into buffers of float samples by adding voices on top of each other.
 * RenderRecipe and RenderScore size the buffer, work out each note's frequency and start, and hand
 * the sound itself to AddVoice, which runs oscillator or noise, decay, filter and envelope in that
 * order for each sample. Oscillator phases, noise state and filter history start afresh in each
 * AddVoice call, so a note does not depend on the ones before it. Peak scaling comes last, since
 * it needs the finished sum.
 */
#include "engine/audio/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace engine::synth {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// ln(1000): an exponential decay of T seconds to -60 dB falls by e^-(this / T) each second.
constexpr double kLn1000 = 6.907755278982137;
// Partials at or above this share of the sample rate are left out rather than folded back.
constexpr double kHighestPartial = 0.45;
// Filter coefficients follow a sweeping cutoff every this many samples.
constexpr int kFilterStep = 32;

// Correction of a naive step at phase 0 (dt: phase per sample), removing most of its aliasing.
double PolyBlep(double phase, double dt) {
    // Just after the step the correction runs from -1 up to 0, and just before it from 0 up to 1.
    // Added to a square rising from -1 to 1, it makes the value at phase 0 exactly 0, the middle
    // of the jump.
    if (phase < dt) {
        const double t = phase / dt;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - dt) {
        const double t = (phase - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// One period of sine, looked up with linear interpolation: within 3e-7 of std::sin and several
// times faster, which is most of a recipe's render time.
class SineTable {
public:
    static constexpr int kSize = 4096;
    SineTable() {
        // The extra entry at kSize lets a phase just below 1 interpolate towards i + 1 without
        // reading past the array, so phase must stay in [0, 1).
        for (int i = 0; i <= kSize; ++i) v_[i] = std::sin(kTwoPi * i / kSize);
    }
    double operator()(double phase) const {
        const double x = phase * kSize;
        const auto i = static_cast<int>(x);
        return v_[i] + (v_[i + 1] - v_[i]) * (x - i);
    }

private:
    double v_[kSize + 1];
};

const SineTable& Sine() {
    // Built on first use; C++ guarantees that a local static is initialised once even if several
    // threads arrive together.
    static const SineTable table;
    return table;
}

// One period of the wave at phase in [0, 1); every wave but the square starts at 0, rising.
double Oscillate(Wave w, double phase, double dt) {
    switch (w) {
        case Wave::Sine:
            return Sine()(phase);
        case Wave::Triangle: {
            // The quarter-period shift puts the zero crossing at phase 0: phase 0 gives p = 0.25
            // and value 0, phase 0.25 gives p = 0.5 and the top, 1.
            double p = phase + 0.25;
            p -= std::floor(p);
            return 1.0 - 4.0 * std::fabs(p - 0.5);
        }
        case Wave::Square: {
            double v = phase < 0.5 ? 1.0 : -1.0;
            double half = phase + 0.5;
            half -= std::floor(half);
            // The square rises at phase 0 and falls at 0.5, so the second correction uses the
            // phase shifted by half a period and the opposite sign.
            return v + PolyBlep(phase, dt) - PolyBlep(half, dt);
        }
        case Wave::Saw: {
            double p = phase + 0.5;
            p -= std::floor(p);
            // The jump sits where p wraps, at phase 0.5, and goes down from 1 to -1, hence the
            // subtracted correction.
            return 2.0 * p - 1.0 - PolyBlep(p, dt);
        }
        case Wave::Noise:
            break;
    }
    return 0.0;
}

// White noise in [-1, 1): xorshift, so a seed always gives the same burst.
struct Noise {
    uint32_t state;
    explicit Noise(int seed) : state(static_cast<uint32_t>(seed) * 2654435761u + 0x9e3779b9u) {
        // Xorshift maps 0 to 0, so a zero state would give the same value for ever.
        if (state == 0) state = 1;
    }
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Keeps the top 24 bits, a value in [0, 2^24), and scales it to [-1, 1).
        return double(state >> 8) * (2.0 / 16777216.0) - 1.0;
    }
};

// A second-order filter (the audio equalizer cookbook's low, high and constant-peak band pass).
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    // Recomputes the coefficients only and leaves x1 to y2 alone, so a sweep can call it in the
    // middle of a sound without restarting the filter. The cutoff is held below half the sample
    // rate, and q must not be 0 because alpha divides by it.
    void Set(FilterType type, double cutoff, double q, int rate) {
        cutoff = std::clamp(cutoff, 10.0, kHighestPartial * rate);
        const double w0 = kTwoPi * cutoff / rate;
        const double c = std::cos(w0);
        const double alpha = std::sin(w0) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        switch (type) {
            case FilterType::Lowpass:
                b0 = (1.0 - c) / 2.0;
                b1 = 1.0 - c;
                b2 = b0;
                break;
            case FilterType::Highpass:
                b0 = (1.0 + c) / 2.0;
                b1 = -(1.0 + c);
                b2 = b0;
                break;
            case FilterType::Bandpass:
                b0 = alpha;
                b1 = 0.0;
                b2 = -alpha;
                break;
            case FilterType::None:
                b0 = a0;
                b1 = b2 = 0.0;
                break;
        }
        // Run has no a0 term, so the other coefficients are divided by it here.
        b0 /= a0;
        b1 /= a0;
        b2 /= a0;
        a1 = -2.0 * c / a0;
        a2 = (1.0 - alpha) / a0;
    }
    double Run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// How far a glide from 1 to ratio has come after t of its time seconds.
double Glide(double ratio, double t, double time, SweepCurve curve) {
    // Past time the glide holds at ratio, and a time of 0 jumps there at once. Halfway to a ratio
    // of 2, the linear curve gives 1.5 and the other one 2^0.5, about 1.414, which is an even
    // glide in pitch.
    const double u = time > 0 ? std::min(1.0, t / time) : 1.0;
    return curve == SweepCurve::Linear ? 1.0 + (ratio - 1.0) * u : std::pow(ratio, u);
}

void Normalise(std::vector<float>& samples, float peakDb) {
    const float peak = Peak(samples);
    // A silent or empty buffer stays as it is; scaling it would divide by zero.
    if (peak <= 0.0f) return;
    // Decibels become an amplitude first: a peakDb of -20 is 0.1, so a buffer peaking at 2.0 is
    // scaled by 0.05.
    const auto scale = static_cast<float>(std::pow(10.0, double(peakDb) / 20.0) / double(peak));
    for (float& s : samples) s *= scale;
}

// The one-tone form as a voice: faded 5 ms in and up to 50 ms out, at its own volume.
SoundVoice OneToneVoice(const SoundRecipe& r) {
    SoundVoice v;
    v.wave = r.kind == SoundKind::Noise ? Wave::Noise : Wave::Sine;
    v.frequency = r.frequency;
    v.length = r.length;
    v.volume = r.volume;
    v.envelope = SoundEnvelope{.attack = 0.005f,
                               .hold = 0.0f,
                               .decay = 0.0f,
                               .sustain = 1.0f,
                               .release = std::min(0.05f, r.length * 0.25f)};
    if (r.kind == SoundKind::Chirp) {
        v.sweep = SoundSweep{.to = r.endFrequency, .time = r.length, .curve = SweepCurve::Linear};
    }
    return v;
}

}  // namespace

int64_t SampleCount(double seconds, int rate) {
    // Negative spans count as 0 samples; 0.2 s at 44100 gives 8820.
    return std::max<int64_t>(0, std::llround(seconds * rate));
}

float Peak(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::fabs(s));
    return peak;
}

// Adds to what out already holds, so voices layer by repeated calls. Time within the voice counts
// from its own first sample, not from at, and at must not be negative because only the upper end
// of out is checked.
void AddVoice(const SoundVoice& v, double frequency, double seconds, double gain,
              std::vector<float>& out, int64_t at, bool wrap, int rate) {
    const int64_t n = SampleCount(seconds, rate);
    const auto size = static_cast<int64_t>(out.size());
    if (n == 0 || size == 0) return;
    const SoundEnvelope& e = v.envelope;
    const double attack = e.attack;
    const double decayStart = double(e.attack) + e.hold;
    const double release = std::clamp(double(e.release), 0.001, seconds);
    // The decaying level falls towards sustain rather than to silence.
    const double sustain = e.sustain;

    // A voice without partials is played as a single default one, so the loops below need no
    // special case.
    static const SoundPartial kFundamental{};
    const SoundPartial* partials = v.partials.empty() ? &kFundamental : v.partials.data();
    const size_t partialCount = v.partials.empty() ? 1 : v.partials.size();
    // Per partial: phase, decaying level (from 1 towards 0) and its fall per sample.
    struct State {
        double phase = 0, level = 1, fall = 1;
    };
    std::vector<State> states(partialCount);
    for (size_t k = 0; k < partialCount; ++k) {
        // Multiplying by this once per sample brings the level to 1/1000 after the envelope's
        // decay times the partial's own. With 0.5 s, a factor of 1 and a rate of 44100, that takes
        // 22050 samples. Without a decay, fall stays 1 and the level never drops.
        if (e.decay > 0)
            states[k].fall = std::exp(-kLn1000 / (double(e.decay) * partials[k].decay * rate));
    }

    const bool sweeps = (v.sweep.semitones != 0 || v.sweep.to > 0) && v.wave != Wave::Noise;
    // Semitones win over a target frequency when both are set. 12 semitones give a ratio of 2, as
    // does a target of 880 for a note at 440.
    const double sweepRatio = !sweeps                  ? 1.0
                              : v.sweep.semitones != 0 ? std::pow(2.0, v.sweep.semitones / 12.0)
                                                       : v.sweep.to / frequency;
    const double sweepTime = v.sweep.time > 0 ? double(v.sweep.time) : seconds;
    const bool filtered = v.filter.type != FilterType::None;
    const bool filterSweeps = filtered && v.filter.to > 0;
    const double filterRatio = filterSweeps ? double(v.filter.to) / v.filter.frequency : 1.0;
    const double filterTime = v.filter.time > 0 ? double(v.filter.time) : seconds;
    Biquad filter;
    if (filtered) filter.Set(v.filter.type, v.filter.frequency, v.filter.q, rate);
    Noise noise(v.seed);
    const double nyquist = kHighestPartial * rate;
    const double scale = gain * v.volume;

    for (int64_t i = 0; i < n; ++i) {
        const double t = double(i) / rate;
        double raw = 0;
        if (v.wave == Wave::Noise) {
            // Noise has no pitch, so only the first partial's gain and decay count.
            raw = noise.Next() * partials[0].gain * (sustain + (1.0 - sustain) * states[0].level);
        } else {
            const double f =
                frequency * (sweeps ? Glide(sweepRatio, t, sweepTime, v.sweep.curve) : 1.0);
            for (size_t k = 0; k < partialCount; ++k) {
                State& s = states[k];
                const double fk = f * partials[k].ratio;
                const double dt = fk / rate;
                // Left out past Nyquist, so a phase step is always below 1.
                if (fk >= nyquist) continue;
                raw += partials[k].gain * (sustain + (1.0 - sustain) * s.level) *
                       Oscillate(v.wave, s.phase, dt);
                // Phase is accumulated rather than computed from t, so a changing frequency bends
                // the wave without a jump. As dt stays below kHighestPartial, one subtraction is
                // enough to wrap it.
                s.phase += dt;
                if (s.phase >= 1.0) s.phase -= 1.0;
            }
        }
        // The levels hold at 1 through attack and hold. Partials left out above still decay, so
        // one that a falling sweep brings back enters at its proper level.
        if (t >= decayStart) {
            for (size_t k = 0; k < partialCount; ++k) states[k].level *= states[k].fall;
        }
        if (filtered) {
            // The cutoff moves by equal ratios in equal times: from 200 to 800 Hz it passes 400
            // halfway, then stays at the target after filterTime.
            if (filterSweeps && i % kFilterStep == 0) {
                filter.Set(
                    v.filter.type,
                    v.filter.frequency * std::pow(filterRatio, std::min(1.0, t / filterTime)),
                    v.filter.q, rate);
            }
            raw = filter.Run(raw);
        }
        double env = attack > 0 && t < attack ? t / attack : 1.0;
        const double left = double(n - i) / rate;
        // The release is measured back from the end and multiplies the attack, so in a short note
        // where both overlap the two fades combine.
        if (left < release) env *= left / release;
        int64_t j = at + i;
        if (j >= size) {
            // Positions only grow, so without wrapping the first one past the end finishes the
            // voice.
            if (!wrap) break;
            j %= size;
        }
        out[static_cast<size_t>(j)] += static_cast<float>(raw * env * scale);
    }
}

std::vector<float> RenderRecipe(const SoundRecipe& r, int rate) {
    std::vector<float> out(static_cast<size_t>(SampleCount(RecipeLength(r), rate)));
    // The one-tone form returns before the peak scaling, which would cancel the recipe's own
    // volume.
    if (r.voices.empty()) {
        AddVoice(OneToneVoice(r), r.frequency, r.length, 1.0, out, 0, false, rate);
        return out;
    }
    bool cut = false;
    for (const SoundVoice& v : r.voices) {
        const size_t count = std::max<size_t>(1, v.notes.size());
        for (size_t i = 0; i < count; ++i) {
            // The notes are played in turn, step seconds apart: with start 0.1 and step 0.05 the
            // third begins at 0.2. Dereferencing NoteFrequency relies on the names having been
            // checked beforehand.
            const double f = v.notes.empty() ? VoiceFrequency(v) : *NoteFrequency(v.notes[i]);
            const double start = double(v.start) + double(v.step) * double(i);
            AddVoice(v, f, v.length, 1.0, out, SampleCount(start, rate), false, rate);
        }
        cut = cut || VoiceEnd(v) > RecipeLength(r) + 1e-9;
    }
    // A voice cut short by the clip's length fades out with the clip instead of stopping dead.
    if (cut && !out.empty()) {
        // The fade covers the last 10 ms, 441 samples at 44100, and takes the final sample to 0.
        // It must precede Normalise, as it may lower the loudest sample.
        const size_t fade = std::clamp<size_t>(size_t(0.01 * rate), 1, out.size());
        for (size_t i = 0; i < fade; ++i) out[out.size() - 1 - i] *= float(i) / float(fade);
    }
    Normalise(out, r.peak);
    return out;
}

std::vector<float> RenderScore(const MusicScore& s, int rate) {
    std::vector<float> out(static_cast<size_t>(SampleCount(ScoreLength(s), rate)));
    const double spb = SecondsPerBeat(s);
    const double beats = double(s.bars) * s.beatsPerBar;
    std::map<std::tuple<std::string, float, int64_t>, std::vector<float>> rendered;
    for (const MusicTrack& track : s.tracks) {
        const SoundVoice& voice = s.instruments.at(track.instrument);
        const double period = track.repeatEvery > 0 ? double(track.repeatEvery) : beats;
        // A track repeats its notes from each base: with 16 beats and repeatEvery 4, bases are 0,
        // 4, 8 and 12. Notes that would start at or after the end of the score are skipped.
        for (double base = 0; base < beats; base += period) {
            for (const MusicNote& note : track.notes) {
                const double beat = base + note.beat;
                if (beat >= beats) continue;
                const float f =
                    note.note.empty() ? VoiceFrequency(voice) : *NoteFrequency(note.note);
                const double seconds = note.beats > 0 ? note.beats * spb : double(voice.length);
                const int64_t n = SampleCount(seconds, rate);
                // Gain is not part of the key: the note is rendered at gain 1 and scaled while
                // mixing, so notes that differ only in velocity or track volume share one
                // rendering.
                auto [it, fresh] = rendered.try_emplace({track.instrument, f, n});
                if (fresh) {
                    it->second.assign(static_cast<size_t>(n), 0.0f);
                    AddVoice(voice, f, seconds, 1.0, it->second, 0, false, rate);
                }
                const auto gain = static_cast<float>(track.volume * note.velocity);
                const size_t size = out.size();
                // A start that rounds to exactly the end of the buffer becomes index 0.
                size_t j = static_cast<size_t>(SampleCount(beat * spb, rate)) % size;
                for (float x : it->second) {
                    out[j] += x * gain;
                    if (++j == size) j = 0;
                }
            }
            if (track.repeatEvery <= 0) break;
        }
    }
    Normalise(out, s.peak);
    return out;
}

}  // namespace engine::synth
