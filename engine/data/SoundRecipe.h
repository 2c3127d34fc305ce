#pragma once
// A synthesised sound: a tone, a chirp (frequency sweeping to endFrequency) or noise, with a
// length in seconds and a volume in [0, 1]. Inline in files, or named by path.
#include "engine/data/Reflect.h"

namespace engine {

enum class SoundKind { Tone, Chirp, Noise };
// Written "tone", "chirp", "noise".
void ReflectEnum(EnumReflector<SoundKind>& r);

struct SoundRecipe {
    SoundKind kind = SoundKind::Tone;
    float frequency = 440.0f;
    float endFrequency = 440.0f;
    float length = 0.1f;
    float volume = 1.0f;
    bool operator==(const SoundRecipe&) const = default;
    static void Reflect(RecordReflector<SoundRecipe>& r);
};

template <>
struct FieldTraits<SoundRecipe> {
    static Json Write(const SoundRecipe& v, const WriteContext& w);
    static void Read(SoundRecipe& v, const Json& j, ReadContext& c);
    static void Remap(SoundRecipe&, const Remapper&) {}
};

}  // namespace engine
