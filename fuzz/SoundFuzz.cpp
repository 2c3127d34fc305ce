// A sound recipe or music score file from the fuzzer, read as the game reads the files of sounds/
// and music/. The check fanus validate runs and the reader the game loads clips with must agree;
// what they accept must render within its length and the sample range, every sample a number.
// Clips render at a low rate: the renderer's cost grows with the rate, its edge cases do not.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/data/JsonText.h"

using fuzzcheck::Check;

namespace {

constexpr int kRate = 2000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    engine::Engine e({.consoleLog = false});
    std::vector<engine::DataError> errors;
    auto doc = engine::ParseDoc("sounds/fuzz.json", text, errors);
    if (!doc) {
        Check(!errors.empty());
        return 0;
    }
    engine::AudioClip::Check(doc->root, doc->path, errors);
    static const bool verbose = std::getenv("FANUS_FUZZ_VERBOSE") != nullptr;
    for (const auto& x : errors) {
        if (verbose) std::fprintf(stderr, "%s\n", x.ToString().c_str());
        Check(!x.message.empty() && x.file == doc->path);
    }
    auto clip = engine::AudioClip::FromRecipeJson(doc->root, doc->path, kRate);
    Check((clip != nullptr) == errors.empty());
    if (!clip) return 0;

    const float longest = clip->score() ? engine::kMaxMusicLength : engine::kMaxSoundLength;
    Check(clip->length() >= 0.0f && clip->length() <= longest + 1.0f / kRate);
    const std::vector<float>& samples = clip->samples();
    Check(samples.size() == static_cast<size_t>(clip->sampleCount()));
    // Normalised to a peak of at most 0 dBFS, or a one-tone volume of at most 1.
    for (float s : samples) Check(std::isfinite(s) && std::fabs(s) <= 1.0001f);
    return 0;
}
