#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundSynth.h"
#include "engine/audio/WavFile.h"
#include "engine/core/Engine.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Reflect.h"

namespace engine {
namespace {

constexpr int kRate = AudioClip::kDefaultSampleRate;
constexpr double kPi = 3.141592653589793;

using Samples = std::vector<float>;

double Db(double v) {
    return v > 0 ? 20.0 * std::log10(v) : -300.0;
}

size_t At(double seconds) {
    return static_cast<size_t>(std::lround(seconds * kRate));
}

double Rms(const Samples& s, double from, double to) {
    const size_t a = std::min(At(from), s.size()), b = std::min(At(to), s.size());
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += double(s[i]) * s[i];
    return b > a ? std::sqrt(sum / double(b - a)) : 0.0;
}

// Amplitude of the hz component over [from, to) seconds, Hann-windowed (a sine of amplitude A
// gives about A).
double Level(const Samples& s, double hz, double from, double to) {
    const size_t a = std::min(At(from), s.size()), b = std::min(At(to), s.size());
    const size_t n = b - a;
    if (n < 2) return 0;
    double re = 0, im = 0;
    for (size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * kPi * double(i) / double(n - 1));
        const double phase = 2 * kPi * hz * double(i) / kRate;
        re += w * s[a + i] * std::cos(phase);
        im += w * s[a + i] * std::sin(phase);
    }
    return 4.0 * std::hypot(re, im) / double(n);
}

// The strongest frequency between lo and hi Hz over [from, to), in steps of step Hz.
double Dominant(const Samples& s, double from, double to, double lo, double hi, double step = 10) {
    double best = lo, level = -1;
    for (double f = lo; f <= hi; f += step) {
        const double l = Level(s, f, from, to);
        if (l > level) {
            level = l;
            best = f;
        }
    }
    return best;
}

// Mean power a hertz between lo and hi Hz over [from, to): steady for noise, unlike one bin.
double Band(const Samples& s, double lo, double hi, double from, double to) {
    double sum = 0;
    int n = 0;
    for (double f = lo; f <= hi; f += 20, ++n) sum += std::pow(Level(s, f, from, to), 2);
    return sum / n;
}

// Where the spectrum's weight lies between 100 Hz and 10 kHz over [from, to).
double Centroid(const Samples& s, double from, double to) {
    double weighted = 0, total = 0;
    for (double f = 100; f <= 10000; f += 100) {
        const double l = Level(s, f, from, to);
        weighted += f * l;
        total += l;
    }
    return total > 0 ? weighted / total : 0;
}

// Reads back a 16-bit mono WAV file as WriteWav writes it.
Samples ReadWav(const std::filesystem::path& p, int& rate) {
    std::ifstream in(p, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ") ||
        bytes.compare(36, 4, "data") != 0 || u32(40) + 44 != bytes.size()) {
        ADD_FAILURE() << p << " is not the WAV file it should be";
        return {};
    }
    rate = static_cast<int>(u32(24));
    Samples out((bytes.size() - 44) / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        const auto v = static_cast<int16_t>(uint16_t(uint8_t(bytes[44 + 2 * i])) |
                                            uint16_t(uint8_t(bytes[45 + 2 * i])) << 8);
        out[i] = float(v) / 32767.0f;
    }
    return out;
}

// The game's data folder, its clips rendered and written as WAV files to a temporary folder,
// then read back: what is checked is what a designer would hear.
struct GameSounds : ::testing::Test {
    Engine e{EngineOptions{.consoleLog = false}};
    RecordingSink& log = e.log.AddSink<RecordingSink>();
    // One folder per test: CTest runs the tests of this suite as parallel processes, which
    // would otherwise write and read the same files at once.
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                                ("fanus-sounds-" + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());

    GameSounds() {
        e.GetService<AssetDatabase>().SetRoot(FANUS_SOURCE_DIR "/data");
        std::filesystem::create_directories(dir);
    }
    ~GameSounds() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    Samples Heard(const std::string& path) {
        AudioClipPtr clip = AudioClip::Load(path);
        if (!clip) {
            ADD_FAILURE() << path << " does not load";
            return {};
        }
        std::string name = path;
        std::replace(name.begin(), name.end(), '/', '_');
        const auto wav = dir / (name + ".wav");
        std::string error;
        EXPECT_TRUE(WriteWav(wav.string(), clip->samples(), clip->frequency(), &error)) << error;
        int rate = 0;
        Samples s = ReadWav(wav, rate);
        EXPECT_EQ(rate, kRate);
        EXPECT_EQ(s.size(), clip->samples().size());
        return s;
    }
};

TEST_F(GameSounds, EverySoundIsShortUnclippedAtItsPeakLevelAndEndsFalling) {
    const std::vector<std::string> files = e.GetService<AudioSystem>().FilesIn("sounds");
    // The sounds the game's objects play.
    for (const char* name :
         {"button", "coin", "coin_glass", "door_negative", "door_positive", "fail", "jar_replaced",
          "money_door_open", "money_door_pay", "paper", "pile_release", "table_join", "win"}) {
        EXPECT_NE(std::find(files.begin(), files.end(), std::string("sounds/") + name + ".json"),
                  files.end())
            << name;
    }
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const Samples s = Heard(path);
        ASSERT_FALSE(s.empty());
        const double seconds = double(s.size()) / kRate;
        EXPECT_GE(seconds, 0.025);
        EXPECT_LE(seconds, 2.0);
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        EXPECT_LT(peak, 0.99f);  // no clipping
        EXPECT_NEAR(Db(peak), -3.0, 0.1);
        // The loudest 5 ms against the last 5 ms: a falling end, not a cut.
        double loudest = 0;
        for (double t = 0; t + 0.005 <= seconds; t += 0.0025)
            loudest = std::max(loudest, Rms(s, t, t + 0.005));
        EXPECT_LT(Db(Rms(s, seconds - 0.005, seconds)), Db(loudest) - 30);
        EXPECT_LT(std::fabs(s.back()), 0.001f);
    }
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(GameSounds, ACoinClinksWithItsThreePartialsAndDecaysFast) {
    const Samples s = Heard("sounds/coin.json");
    // The partials stand well above the spectrum between them.
    const double gap = Level(s, 2650, 0.005, 0.03);
    for (double hz : {2200.0, 3100.0, 4700.0}) {
        EXPECT_GT(Db(Level(s, hz, 0.005, 0.03)), Db(gap) + 20) << hz;
    }
    // A 5 ms tick of noise at the start: far more above 8 kHz than once it has passed.
    EXPECT_GT(Db(Level(s, 9000, 0, 0.005)), Db(Level(s, 9000, 0.01, 0.015)) + 20);
    // Instant attack, then every 10 ms quieter than the last, 40 dB down within 60-120 ms.
    double last = Rms(s, 0, 0.01), down40 = 0;
    const double first = last;
    for (double t = 0.01; t + 0.01 <= 0.14; t += 0.01) {
        const double r = Rms(s, t, t + 0.01);
        EXPECT_LT(r, last) << t;
        if (down40 == 0 && Db(r) < Db(first) - 40) down40 = t;
        last = r;
    }
    EXPECT_GE(down40, 0.06);
    EXPECT_LE(down40, 0.12);
}

TEST_F(GameSounds, TheGlassTinksHighAndShortUnderTheCoin) {
    const Samples s = Heard("sounds/coin_glass.json");
    EXPECT_NEAR(Dominant(s, 0.005, 0.03, 2000, 5000, 5), 3520, 10);
    // Higher than the coin's clink, and gone in about half its time.
    EXPECT_GT(Dominant(s, 0.005, 0.03, 2000, 5000, 5),
              Dominant(Heard("sounds/coin.json"), 0.005, 0.03, 2000, 5000, 5) + 1000);
    EXPECT_LT(Db(Rms(s, 0.06, 0.07)), Db(Rms(s, 0, 0.01)) - 30);
}

TEST_F(GameSounds, PaperRustlesInTwoStrokesOfNoise) {
    const Samples s = Heard("sounds/paper.json");
    // Noise, not a tone: no band of 200 Hz holds much more than its share.
    double most = 0, all = 0;
    for (double lo = 1000; lo < 6000; lo += 200) {
        const double b = Band(s, lo, lo + 200, 0.01, 0.06);
        most = std::max(most, b);
        all += b;
    }
    EXPECT_LT(most, 0.25 * all);
    // Two strokes: a dip between them, in the upper-middle band of paper.
    EXPECT_LT(Db(Rms(s, 0.068, 0.076)), Db(Rms(s, 0.02, 0.04)) - 6);
    EXPECT_LT(Db(Rms(s, 0.068, 0.076)), Db(Rms(s, 0.09, 0.11)) - 6);
    EXPECT_GT(Centroid(s, 0.01, 0.06), 1800);
}

TEST_F(GameSounds, ATableJoinKnocksLowAndDropsInPitch) {
    const Samples s = Heard("sounds/table_join.json");
    const double early = Dominant(s, 0, 0.02, 100, 600, 5);
    const double late = Dominant(s, 0.05, 0.12, 100, 600, 5);
    EXPECT_NEAR(late, 180, 10);
    EXPECT_GT(early, late + 30);
    // The knock's noise sits on top at first only.
    EXPECT_GT(Centroid(s, 0, 0.02), 2 * Centroid(s, 0.06, 0.1));
}

TEST_F(GameSounds, DoorsWhooshUpwardsAndChimeUpOrDown) {
    struct Case {
        const char* path;
        double first, second;  // the chime's notes: a major third up, or a minor second down
    };
    for (const Case& c : {Case{"sounds/door_positive.json", 1046.5, 1318.5},
                          Case{"sounds/door_negative.json", 1046.5, 987.8}}) {
        SCOPED_TRACE(c.path);
        const Samples s = Heard(c.path);
        // The band-passed noise sweeps from 400 Hz to 2 kHz over 250 ms: low at first, high
        // at the end.
        EXPECT_GT(Band(s, 300, 700, 0.02, 0.08), 3 * Band(s, 1400, 2600, 0.02, 0.08));
        EXPECT_GT(Band(s, 1400, 2600, 0.17, 0.24), 3 * Band(s, 300, 700, 0.17, 0.24));
        EXPECT_NEAR(Dominant(s, 0.13, 0.2, 800, 1600, 5), c.first, 15);
        EXPECT_NEAR(Dominant(s, 0.36, 0.5, 800, 1600, 5), c.second, 15);
    }
}

TEST_F(GameSounds, TheJarAndTheWinChimeABellArpeggio) {
    struct Case {
        const char* path;
        double step;  // seconds between notes
    };
    const double notes[] = {1046.5, 1318.5, 1568.0, 2093.0};  // C6 E6 G6 C7
    for (const Case& c : {Case{"sounds/jar_replaced.json", 0.07}, Case{"sounds/win.json", 0.1}}) {
        SCOPED_TRACE(c.path);
        const Samples s = Heard(c.path);
        for (size_t k = 1; k < 4; ++k) {
            const double onset = c.step * double(k);
            // Each note enters on its step.
            EXPECT_GT(Db(Level(s, notes[k], onset + 0.005, onset + 0.035)),
                      Db(Level(s, notes[k], onset - 0.035, onset - 0.005)) + 15)
                << notes[k];
        }
        // A bell's inharmonic partial (2.76 x C6) rings with the first note.
        EXPECT_GT(Db(Level(s, 1046.5 * 2.76, 0.005, 0.06)), Db(Level(s, 2500, 0.005, 0.06)) + 15);
    }
}

TEST_F(GameSounds, AFailFallsInTwoSoftTones) {
    const Samples s = Heard("sounds/fail.json");
    const double first = Dominant(s, 0.02, 0.2, 200, 900, 5);
    const double second = Dominant(s, 0.3, 0.6, 200, 900, 5);
    EXPECT_NEAR(first, 440, 25);   // A4, sliding down a semitone
    EXPECT_NEAR(second, 330, 30);  // E4, sliding down two
    // Square, but low-passed: little left above 4 kHz.
    EXPECT_LT(Db(Level(s, 4400, 0.02, 0.2)), Db(Level(s, first, 0.02, 0.2)) - 35);
}

TEST_F(GameSounds, TheMusicLoopsEightBarsWithoutAStepAtTheJoin) {
    const Samples s = Heard("music/game.json");
    // 8 bars of 4 beats at 118 a minute.
    EXPECT_EQ(s.size(), At(8 * 4 * 60.0 / 118.0));
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(Db(peak), -6.0, 0.1);
    // The step from the last sample to the first is no bigger than the loop's own steps.
    std::vector<float> steps;
    for (size_t i = 0; i + 1 < s.size(); ++i) steps.push_back(std::fabs(s[i + 1] - s[i]));
    std::sort(steps.begin(), steps.end());
    EXPECT_LE(std::fabs(s.front() - s.back()), steps[steps.size() * 999 / 1000]);
    // A kick on the first beat of every bar, below the hat and the lead.
    const double bar = 4 * 60.0 / 118.0;
    for (int b = 0; b < 8; ++b) EXPECT_LT(Dominant(s, b * bar, b * bar + 0.05, 30, 200), 150);
}

TEST(SynthTest, ANoteRingingPastTheLoopsEndCarriesOnAtItsStart) {
    MusicScore score;
    score.tempo = 120;
    score.bars = 1;
    score.instruments["pad"] = SoundVoice{.length = 1.0f, .envelope = {.attack = 0.01f}};
    // The last beat of 0.5 s holds for a whole second: half of it sounds at the loop's start.
    score.tracks.push_back(MusicTrack{.instrument = "pad", .notes = {{.beat = 3, .note = "A4"}}});
    ASSERT_EQ(CheckMusicScore(score), "");
    const Samples s = synth::RenderScore(score, kRate);
    ASSERT_EQ(s.size(), At(2.0));
    EXPECT_NEAR(Db(Level(s, 440, 0.0, 0.4)), Db(Level(s, 440, 1.55, 1.95)), 1.0);
    EXPECT_LT(Rms(s, 0.6, 1.4), 1e-6);
    float steepest = 0;
    for (size_t i = 0; i + 1 < s.size(); ++i)
        steepest = std::max(steepest, std::fabs(s[i + 1] - s[i]));
    EXPECT_LE(std::fabs(s.front() - s.back()), steepest);
    EXPECT_GT(std::fabs(s.front() - s.back()), 0.0f);  // mid-note: the join is inside the sound
}

TEST(SynthTest, NoteNamesAreEqualTempered) {
    const std::pair<const char*, float> cases[] = {{"A4", 440.0f},    {"C4", 261.626f},
                                                   {"C#5", 554.365f}, {"Bb3", 233.082f},
                                                   {"E-1", 10.301f},  {"G10", 25087.7f}};
    for (auto [name, hz] : cases) {
        ASSERT_TRUE(NoteFrequency(name)) << name;
        EXPECT_NEAR(*NoteFrequency(name), hz, hz * 1e-4f) << name;
    }
    for (const char* bad : {"", "H4", "a4", "C", "C#", "C4x", "Cb", "C--1", "C12345"}) {
        EXPECT_FALSE(NoteFrequency(bad)) << bad;
    }
}

// Zero crossings a second over [from, to): twice the frequency of a pure tone.
double Frequency(const Samples& s, double from, double to) {
    int crossings = 0;
    for (size_t i = At(from) + 1; i < At(to); ++i)
        crossings += (s[i - 1] < 0) != (s[i] < 0) ? 1 : 0;
    return crossings / (2 * (to - from));
}

TEST(SynthTest, SweepsGlideToTheirTargetAndHoldIt) {
    struct Case {
        SoundSweep sweep;
        double end;
    };
    for (const Case& c :
         {Case{{.to = 500, .time = 0.1f}, 500}, Case{{.semitones = -12, .time = 0.1f}, 500},
          Case{{.to = 2000, .time = 0.1f, .curve = SweepCurve::Linear}, 2000}}) {
        SoundVoice v{.frequency = 1000, .length = 0.3f, .sweep = c.sweep};
        Samples s(At(0.3));
        synth::AddVoice(v, 1000, 0.3, 1.0, s, 0, false, kRate);
        EXPECT_NEAR(Frequency(s, 0.0, 0.01), 1000, 150) << c.end;
        EXPECT_NEAR(Frequency(s, 0.15, 0.28), c.end, 10) << c.end;
    }
}

TEST(SynthTest, TheEnvelopeRisesHoldsDecaysToSustainAndReleases) {
    const SoundVoice v{
        .frequency = 1000,
        .length = 0.4f,
        .envelope = {
            .attack = 0.01f, .hold = 0.01f, .decay = 0.1f, .sustain = 0.5f, .release = 0.05f}};
    Samples s(At(0.4));
    synth::AddVoice(v, 1000, 0.4, 1.0, s, 0, false, kRate);
    // Amplitude over 2 ms windows (a whole number of periods) against the sine's 1.
    auto amp = [&](double t) { return Rms(s, t - 0.001, t + 0.001) * std::sqrt(2.0); };
    EXPECT_NEAR(amp(0.005), 0.5, 0.02);    // half way up the attack
    EXPECT_NEAR(amp(0.015), 1.0, 0.02);    // held
    EXPECT_NEAR(amp(0.12), 0.5005, 0.01);  // 60 dB of the way to the sustain after 0.1 s
    EXPECT_NEAR(amp(0.375), 0.25, 0.02);   // half way through the release
    EXPECT_LT(std::fabs(s.back()), 0.001f);
}

TEST(SynthTest, FiltersKeepTheirBandsAndPartialsPastNyquistAreLeftOut) {
    struct Case {
        FilterType type;
        double keep, cut;
        float q;
    };
    for (const Case& c : {Case{FilterType::Lowpass, 200, 6000, 0.707f},
                          Case{FilterType::Highpass, 6000, 200, 0.707f},
                          Case{FilterType::Bandpass, 1000, 6000, 2.0f}}) {
        SoundVoice v{.wave = Wave::Noise,
                     .length = 0.2f,
                     .filter = {.type = c.type, .frequency = 1000, .q = c.q}};
        Samples s(At(0.2));
        synth::AddVoice(v, 0, 0.2, 1.0, s, 0, false, kRate);
        double keep = 0, cut = 0;
        for (double t = 0.01; t < 0.18; t += 0.02) {
            keep += Level(s, c.keep, t, t + 0.02);
            cut += Level(s, c.cut, t, t + 0.02);
        }
        EXPECT_GT(Db(keep), Db(cut) + 15) << int(c.type);
    }
    // A partial at 10 x 3 kHz cannot be sampled at 44.1 kHz: it is not there at all.
    const SoundVoice high{
        .frequency = 3000, .length = 0.05f, .partials = {{.ratio = 1}, {.ratio = 10}}};
    const SoundVoice plain{.frequency = 3000, .length = 0.05f};
    Samples a(At(0.05)), b(At(0.05));
    synth::AddVoice(high, 3000, 0.05, 1.0, a, 0, false, kRate);
    synth::AddVoice(plain, 3000, 0.05, 1.0, b, 0, false, kRate);
    EXPECT_EQ(a, b);
}

TEST(SynthTest, RecipesRenderTheSameSamplesEveryTime) {
    Engine e(EngineOptions{.consoleLog = false});
    e.GetService<AssetDatabase>().SetRoot(FANUS_SOURCE_DIR "/data");
    const AudioClipPtr once = AudioClip::Load("sounds/door_positive.json");
    ASSERT_TRUE(once && once->recipe());
    EXPECT_EQ(synth::RenderRecipe(*once->recipe(), kRate), once->samples());
}

TEST(SynthTest, BadVoicesAndScoresAreNamedWithWhatIsWrong) {
    Engine e(EngineOptions{.consoleLog = false});
    auto& log = e.log.AddSink<RecordingSink>();
    const std::pair<const char*, const char*> cases[] = {
        {R"({"voices": []})", "sound recipe: \"voices\" is empty"},
        {R"({"voices": [{"frequency": 0}]})",
         "sound recipe: voice 0: \"frequency\" must be greater than 0, got 0"},
        {R"({"voices": [{"note": "H2"}]})",
         "sound recipe: voice 0: \"note\" must be a note name such as \"C#5\", got \"H2\""},
        {R"({"voices": [{"notes": ["C4", "C"]}]})",
         "sound recipe: voice 0: \"notes\" must hold note names such as \"C#5\", got \"C\""},
        {R"({"voices": [{}, {"length": -1}]})",
         "sound recipe: voice 1: \"length\" must be greater than 0, got -1"},
        {R"({"voices": [{"start": 29.9, "length": 0.2}]})",
         "sound recipe: \"length\" must be at most 30, got 30.1"},
        {R"({"voices": [{"partials": [{"ratio": 0}]}]})",
         "sound recipe: voice 0: partial 0: \"ratio\" must be greater than 0, got 0"},
        {R"({"voices": [{"envelope": {"sustain": 2}}]})",
         "sound recipe: voice 0: envelope: \"sustain\" must be between 0 and 1, got 2"},
        {R"({"voices": [{"sweep": {"semitones": 100}}]})",
         "sound recipe: voice 0: sweep: \"semitones\" must be between -96 and 96, got 100"},
        {R"({"voices": [{"filter": {"type": "lowpass", "q": 0}}]})",
         "sound recipe: voice 0: filter: \"q\" must be greater than 0, got 0"},
        {R"({"peak": 3, "voices": [{}]})",
         "sound recipe: \"peak\" must be between -60 and 0, got 3"},
        {R"({"voices": [{"wave": "organ"}]})",
         "unknown Wave value \"organ\" (expected one of sine, triangle, square, saw, noise)"},
        {R"({"voices": [{"length": 25, "partials": [{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}]}]})",
         "sound recipe: too much to render: 625 s of partials, at most 600"},
        {R"({"tempo": 0, "tracks": []})", "music score: \"tempo\" must be greater than 0, got 0"},
        {R"({"instruments": {"a": {"length": 10}},
             "tracks": [{"instrument": "a", "repeatEvery": 0.001, "notes": [[0]]}]})",
         "music score: too much to render: 320000 s of notes, at most 2400"},
        {R"({"tempo": 10, "tracks": []})",
         "music score: the loop lasts 192.0 s, longer than 120 s"},
        {R"({"tracks": [{"instrument": "lute"}]})", "music score: track 0: no instrument \"lute\""},
        {R"({"instruments": {"a": {}}, "tracks": [{"instrument": "a", "notes": [[32]]}]})",
         "music score: track 0: note 0: beat 32 is outside the loop's 32 beats"},
        {R"({"instruments": {"a": {}}, "tracks": [{"instrument": "a", "notes": [[1, "X9"]]}]})",
         "music score: track 0: note 0: \"X9\" is not a note name such as \"C#5\""},
        {R"({"instruments": {"a": {}}, "tracks": [{"instrument": "a", "notes": [[1, 2, 3, 4, 5]]}]})",
         "expected a note [beat, note, beats, velocity], got an array"},
    };
    for (auto [json, error] : cases) {
        log.Clear();
        EXPECT_EQ(AudioClip::FromRecipeJson(Json::parse(json), "bad"), nullptr) << json;
        ASSERT_EQ(log.entries().size(), 1u) << json;
        EXPECT_EQ(log.entries()[0].text, std::string("Clip \"bad\": ") + error) << json;
    }
}

TEST(SynthTest, AProblemPointsAtTheValueAtFault) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"voices": [{}, {"envelope": {"sustain": 2}}]})", "/voices/1/envelope/sustain"},
        {R"({"voices": [{"notes": ["C4", "C"]}]})", "/voices/0/notes/1"},
        {R"({"voices": [{"partials": [{}, {"decay": 0}]}]})", "/voices/0/partials/1/decay"},
        {R"({"instruments": {"a/b": {"length": 0}}, "tracks": []})", "/instruments/a~1b/length"},
        {R"({"instruments": {"a": {}}, "tracks": [{"instrument": "a", "notes": [[1, "X9"]]}]})",
         "/tracks/0/notes/0/1"},
    };
    for (auto [json, pointer] : cases) {
        std::vector<DataError> errors;
        AudioClip::Check(Json::parse(json), "sounds/x.json", errors);
        ASSERT_EQ(errors.size(), 1u) << json;
        EXPECT_EQ(errors[0].file, "sounds/x.json");
        EXPECT_EQ(errors[0].pointer, pointer) << json;
    }
    std::vector<DataError> none;
    AudioClip::Check(Json::parse(R"({"voices": [{}]})"), "sounds/x.json", none);
    EXPECT_TRUE(none.empty());
}

TEST(SynthTest, ClipsRenderAsTheyLoadOnlyWhenTheOutputPlaysSound) {
    Engine e(EngineOptions{.consoleLog = false});
    auto& db = e.GetService<AssetDatabase>();
    db.AddFile("sounds/a.json", R"({"voices": [{"length": 0.1}]})");
    db.AddFile("sounds/b.json", R"({"voices": [{"length": 0.2}]})");
    auto& audio = e.GetService<AudioSystem>();

    // Silent: known by its length, not rendered, one clip per file.
    const AudioClipPtr a = AudioClip::Load("sounds/a.json");
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->rendered());
    EXPECT_EQ(a->sampleCount(), 4410);
    EXPECT_EQ(AudioClip::Load("sounds/a.json"), a);
    // A device renders what was loaded before it came, and whatever loads after, at once.
    auto device = std::make_unique<RecordingAudioOutput>();
    device->wantsSamples = true;
    audio.SetOutput(std::move(device));
    EXPECT_TRUE(a->rendered());
    EXPECT_TRUE(AudioClip::Load("sounds/b.json")->rendered());
    // Equal inline recipes are one clip.
    AudioSource& s = e.CreateObject("Speaker").AddComponent<AudioSource>();
    AudioSource& t = e.CreateObject("Other").AddComponent<AudioSource>();
    ASSERT_TRUE(FromJson(R"({"clip": {"voices": [{"length": 0.3}]}})", s));
    ASSERT_TRUE(FromJson(R"({"clip": {"voices": [{"length": 0.3}]}})", t));
    EXPECT_EQ(s.clip, t.clip);
    EXPECT_TRUE(s.clip->rendered());
    // A clip made in code unrendered is rendered before the device hears it.
    SoundRecipe r;
    r.voices.push_back(SoundVoice{});
    s.clip = AudioClip::FromRecipe(r, "made");
    EXPECT_FALSE(s.clip->rendered());
    s.Play();
    EXPECT_TRUE(s.clip->rendered());
}

}  // namespace
}  // namespace engine
