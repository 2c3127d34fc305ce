#pragma once
// Writes mono samples as a 16-bit PCM WAV file, for listening to rendered clips outside the game.
#include <string>
#include <vector>

namespace engine {

// False, with the reason in error, when the file cannot be written. Samples are clamped to
// [-1, 1].
bool WriteWav(const std::string& path, const std::vector<float>& samples, int sampleRate,
              std::string* error);

}  // namespace engine
