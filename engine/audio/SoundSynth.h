#pragma once
// The synthesiser behind sound recipes and music scores (engine/data/SoundRecipe.h): oscillators
// (sine, band-limited triangle, square and saw, white noise) with partials, an envelope, a pitch
// sweep and a swept biquad filter, summed into mono float samples. Pure functions of their
// input: the same recipe always renders the same samples. Rendering allocates; it runs when
// clips are loaded, never inside a frame's mixing.
#include <cstdint>
#include <vector>

#include "engine/data/SoundRecipe.h"

namespace engine::synth {

// Samples of a span of seconds at rate (rounded to the nearest sample).
int64_t SampleCount(double seconds, int rate);

// Adds voice v, played at frequency Hz for seconds, scaled by gain, into out from sample at.
// Samples past the end of out wrap to its start when wrap is set (a loop), else are dropped.
void AddVoice(const SoundVoice& v, double frequency, double seconds, double gain,
              std::vector<float>& out, int64_t at, bool wrap, int rate);

// The clip of a recipe that passes CheckSoundRecipe: the layered form scaled to its peak, the
// one-tone form at its own volume.
std::vector<float> RenderRecipe(const SoundRecipe& r, int rate);

// One pass of the loop of a score that passes CheckMusicScore, scaled to its peak. Notes that
// ring past the end carry on at the start, so the loop plays on without a step. Notes of one
// instrument at one pitch and length are rendered once and mixed in at each of their places.
std::vector<float> RenderScore(const MusicScore& s, int rate);

// The highest absolute sample.
float Peak(const std::vector<float>& samples);

}  // namespace engine::synth
