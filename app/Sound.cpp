// fanus sound: renders sound recipes and music scores of the data folder the way the game does,
// prints what a designer checks (length, peak level, render time) and writes a WAV to listen to.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Args.h"
#include "app/Commands.h"
#include "app/DataFolder.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundSynth.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Engine.h"
#include "engine/data/AssetDatabase.h"

namespace fanus::app {

namespace {

void PrintSoundHelp() {
    std::printf(
        "usage: fanus sound [--data DIR] [--wav FILE] [NAME]\n"
        "  renders the recipe or music score NAME (a path in the data folder, such as\n"
        "  sounds/coin.json) and prints its length, peak level and render time; without NAME,\n"
        "  every file under sounds/ and music/\n"
        "  --data DIR   the data folder (default: FANUS_DATA_DIR, else the installed one,\n"
        "               else the source tree's)\n"
        "  --wav FILE   also write NAME as a 16-bit mono WAV file\n");
}

// Renders one clip and prints its figures; false when it cannot be read or written.
bool Report(const std::string& name, const std::string& wav) {
    // Load comes before the clock starts, so the printed render time covers only the samples()
    // call below.
    engine::AudioClipPtr clip = engine::AudioClip::Load(name);
    if (!clip) return false;
    const auto start = std::chrono::steady_clock::now();
    const std::vector<float>& samples = clip->samples();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const float peak = engine::synth::Peak(samples);
    // Full scale is 0 dBFS: a peak of 1.0 gives 0.0 and a peak of 0.5 gives 20 * log10(0.5), about
    // -6.0. A silent clip has no finite level, so it skips the logarithm and prints as -inf.
    const double db = peak > 0 ? 20.0 * std::log10(double(peak)) : -INFINITY;
    std::printf("%s: %.3f s, peak %.1f dBFS, rendered in %.1f ms\n", name.c_str(),
                double(clip->length()), db, ms);
    // The figures are already on stdout by now, so a WAV that fails to write still leaves them
    // printed, though the clip counts as failed.
    if (wav.empty()) return true;
    std::string error;
    if (!engine::WriteWav(wav, samples, clip->frequency(), &error)) {
        std::fprintf(stderr, "sound: %s\n", error.c_str());
        return false;
    }
    std::printf("wrote %s\n", wav.c_str());
    return true;
}

}  // namespace

// Returns 0 on success or help, 2 for a mistake on the command line, and 1 when the data folder is
// not found or a clip fails.
int RunSound(const std::vector<std::string>& args) {
    std::string dataDir;  // empty: looked for (app/DataFolder.h)
    std::string wav;
    std::string name;
    // The known options are compared before the test for a leading '-', which would otherwise
    // refuse them as unknown. It also means a NAME cannot begin with '-'.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const std::string* v = nullptr;
        if (a == "--help" || a == "-h") {
            PrintSoundHelp();
            return 0;
        } else if (a == "--data") {
            if ((v = OptionValue("sound", args, i, "a folder")) == nullptr) return 2;
            dataDir = *v;
        } else if (a == "--wav") {
            if ((v = OptionValue("sound", args, i, "a file")) == nullptr) return 2;
            wav = *v;
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "sound: unknown option '%s'\n", a.c_str());
            return 2;
        } else if (name.empty()) {
            name = a;
        } else {
            std::fprintf(stderr, "sound: one NAME at most, got '%s' too\n", a.c_str());
            return 2;
        }
    }
    // Checked after the loop so that --wav may stand before or after NAME. Without a NAME, each
    // clip of both folders would be written to the same path.
    if (!wav.empty() && name.empty()) {
        std::fprintf(stderr, "sound: --wav needs a NAME to render\n");
        return 2;
    }
    std::string error;
    // dataDir goes in as the folder asked for, or empty, and comes back as the one found; an empty
    // result means failure, with the reason in error.
    dataDir = FindDataFolder(ProgramDataPlaces(dataDir), error);
    if (dataDir.empty()) {
        std::fprintf(stderr, "sound: %s\n", error.c_str());
        return 1;
    }
    engine::Engine e;
    // The root has to be set before clips are listed or loaded, because their names are paths
    // within the data folder.
    e.GetService<engine::AssetDatabase>().SetRoot(dataDir);
    std::vector<std::string> names;
    if (!name.empty()) {
        names.push_back(name);
    } else {
        auto& audio = e.GetService<engine::AudioSystem>();
        for (const char* folder : {"sounds", "music"}) {
            for (std::string& path : audio.FilesIn(folder)) names.push_back(std::move(path));
        }
    }
    bool ok = true;
    // Report stands on the left of && so that it runs even after a failure. If the second of three
    // files fails, the third is still rendered, ok stays false and the exit code is 1.
    for (const std::string& n : names) ok = Report(n, wav) && ok;
    return ok ? 0 : 1;
}

}  // namespace fanus::app
