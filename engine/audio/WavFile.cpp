/*
 * Builds the whole WAV image in memory, a 44-byte header followed by the samples, and writes it to
 * disk in one go. The byte order comes from Put16 and Put32, which emit the low byte first
 * whatever the host's order.
 */
#include "engine/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace engine {

namespace {

void Put16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

void Put32(std::string& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v & 0xffff));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace

bool WriteWav(const std::string& path, const std::vector<float>& samples, int sampleRate,
              std::string* error) {
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // Counts what follows this field: 4 bytes for WAVE, 24 for the format block, 8 for the data
    // header, then the samples.
    Put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    Put32(out, 16);  // PCM format block
    Put16(out, 1);   // PCM
    Put16(out, 1);   // mono
    Put32(out, static_cast<uint32_t>(sampleRate));
    Put32(out, static_cast<uint32_t>(sampleRate) * 2);
    Put16(out, 2);   // bytes per frame
    Put16(out, 16);  // bits per sample
    out += "data";
    Put32(out, dataBytes);
    for (float s : samples) {
        // Clamping first keeps the rounded value within 16 bits; 1.0 becomes 32767 and -1.0
        // becomes -32767.
        const auto v = static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        Put16(out, static_cast<uint16_t>(v));
    }
    std::ofstream file(path, std::ios::binary);
    if (file) file.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!file) {
        if (error) *error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

}  // namespace engine
