// Cost of sound: rendering every clip of the game's data folder and its music, as a load does
// with a device, and mixing playing voices into the device's buffers, with the heap
// allocations a mix and an audio frame make (counted with a replaced operator new).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/CountingNew.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundSynth.h"
#include "engine/audio/sdl/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/data/AssetDatabase.h"

namespace {

constexpr int kRate = engine::AudioClip::kDefaultSampleRate;

// The clips of a data folder, read but not rendered.
struct GameClips {
    engine::Engine engine{engine::EngineOptions{.consoleLog = false}};
    std::vector<engine::AudioClipPtr> clips;
    explicit GameClips(const char* folder) {
        engine.GetService<engine::AssetDatabase>().SetRoot(FANUS_SOURCE_DIR "/data");
        auto& audio = engine.GetService<engine::AudioSystem>();
        for (const std::string& p : audio.FilesIn(folder)) {
            if (auto c = engine::AudioClip::Load(p)) clips.push_back(c);
        }
    }
};

// Every sound effect of the game, rendered once per iteration.
void BM_RenderGameSounds(benchmark::State& state) {
    GameClips g("sounds");
    if (g.clips.empty()) state.SkipWithError("no sounds in the data folder");
    double seconds = 0;
    for (const auto& c : g.clips) seconds += c->length();
    for (auto _ : state) {
        for (const auto& c : g.clips)
            benchmark::DoNotOptimize(engine::synth::RenderRecipe(*c->recipe(), kRate));
    }
    state.counters["clips"] = double(g.clips.size());
    state.counters["audio s"] = seconds;
}
BENCHMARK(BM_RenderGameSounds)->Unit(benchmark::kMillisecond);

// The game scene's music loop.
void BM_RenderMusic(benchmark::State& state) {
    GameClips g("music");
    if (g.clips.empty()) state.SkipWithError("no music in the data folder");
    for (auto _ : state) {
        for (const auto& c : g.clips)
            benchmark::DoNotOptimize(engine::synth::RenderScore(*c->score(), kRate));
    }
    state.counters["audio s"] = g.clips.empty() ? 0.0 : double(g.clips[0]->length());
}
BENCHMARK(BM_RenderMusic)->Unit(benchmark::kMillisecond);

// One device callback of 1024 stereo frames with range(0) voices playing, pitched and looping.
void BM_Mix(benchmark::State& state) {
    GameClips g("sounds");
    g.clips.push_back(engine::AudioClip::Load("music/game.json"));
    for (const auto& c : g.clips) c->Render();
    engine::AudioMixer mixer(kRate);
    const auto voices = static_cast<int>(state.range(0));
    for (int i = 0; i < voices; ++i) {
        mixer.Start(engine::VoiceId(i + 1), g.clips[size_t(i) % g.clips.size()],
                    {.volume = 0.5f, .pitch = 1.0f + 0.1f * float(i % 5), .loop = true});
    }
    std::vector<float> out(2 * 1024);
    size_t allocations = 0;
    for (auto _ : state) {
        const size_t before = bench::gAllocations;
        mixer.Mix(out.data(), 1024, 2);
        allocations += bench::gAllocations - before;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["allocs/mix"] =
        benchmark::Counter(double(allocations) / double(state.iterations()));
}
BENCHMARK(BM_Mix)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

// A steady engine frame with range(0) sources playing: the audio system's clocks and changes.
void BM_AudioFrame(benchmark::State& state) {
    GameClips g("sounds");
    engine::Engine& e = g.engine;
    const auto sources = static_cast<int>(state.range(0));
    for (int i = 0; i < sources; ++i) {
        auto& s = e.CreateObject("Source").AddComponent<engine::AudioSource>();
        s.clip = g.clips[size_t(i) % g.clips.size()];
        s.loop = true;
        s.Play();
    }
    e.Step(1.0 / 60.0);
    size_t allocations = 0;
    for (auto _ : state) {
        const size_t before = bench::gAllocations;
        e.Step(1.0 / 60.0);
        allocations += bench::gAllocations - before;
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(double(allocations) / double(state.iterations()));
}
BENCHMARK(BM_AudioFrame)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
