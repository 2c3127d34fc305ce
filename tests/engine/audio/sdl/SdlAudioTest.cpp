#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/audio/sdl/AudioMixer.h"
#include "engine/audio/sdl/SdlAudioOutput.h"

namespace engine {
namespace {

// A clip of n samples of the given values at rate hz.
AudioClipPtr Clip(std::vector<float> samples, int hz) {
    return std::make_shared<AudioClip>("test", std::move(samples), hz);
}

std::vector<float> Mix(AudioMixer& m, int frames, int channels = 1) {
    std::vector<float> out(static_cast<size_t>(frames * channels), 99.0f);
    m.Mix(out.data(), frames, channels);
    return out;
}

TEST(AudioMixerTest, VolumesMultiplyAndLoudSumsBendBelowFullScale) {
    AudioMixer m(100);
    m.Start(1, Clip(std::vector<float>(50, 0.8f), 100), {.volume = 0.5f});
    EXPECT_FLOAT_EQ(Mix(m, 1)[0], 0.4f);
    m.SetListenerVolume(0.5f);
    EXPECT_FLOAT_EQ(Mix(m, 1)[0], 0.2f);
    m.Change(1, {.volume = 0.0f});  // muted
    EXPECT_FLOAT_EQ(Mix(m, 1)[0], 0.0f);

    m.SetListenerVolume(1.0f);
    m.Change(1, {.volume = 1.0f});
    m.Start(2, Clip(std::vector<float>(50, 0.8f), 100), {});
    const auto stereo = Mix(m, 2, 2);
    // 1.6 bent to just under full scale, on both channels.
    for (float s : stereo) EXPECT_NEAR(s, 0.8f + 0.2f * std::tanh(4.0f), 1e-6f);

    // The limiter: untouched to the knee, then rising smoothly, never past full scale.
    EXPECT_EQ(AudioMixer::Limit(0.8f), 0.8f);
    EXPECT_EQ(AudioMixer::Limit(-0.5f), -0.5f);
    float last = 0.8f;
    for (float x = 0.81f; x < 100.0f; x *= 1.1f) {
        const float y = AudioMixer::Limit(x);
        EXPECT_GE(y, last) << x;  // rounds to 1 far past full scale
        if (x < 2.0f) {
            EXPECT_GT(y, last) << x;
        }
        EXPECT_LE(y, 1.0f) << x;
        EXPECT_EQ(AudioMixer::Limit(-x), -y);
        last = y;
    }
}

TEST(AudioMixerTest, PitchAndRateSetTheSpeedAndOneOffsEndSilent) {
    struct Case {
        int clipRate;
        float pitch;
        int framesUntilSilent;
    };
    // A 10-sample clip on a 100 Hz mixer.
    for (const Case& c :
         {Case{100, 1.0f, 10}, Case{100, 2.0f, 5}, Case{50, 1.0f, 20}, Case{100, 0.5f, 20}}) {
        AudioMixer m(100);
        m.Start(7, Clip(std::vector<float>(10, 1.0f), c.clipRate), {.pitch = c.pitch});
        const auto out = Mix(m, 40);
        int sounding = 0;
        for (float s : out) sounding += s > 0.0f ? 1 : 0;
        // The last sample fades to silence by interpolation, so it counts only at its start.
        EXPECT_NEAR(sounding, c.framesUntilSilent, 1) << c.clipRate << " Hz, pitch " << c.pitch;
        EXPECT_EQ(out.back(), 0.0f);
        EXPECT_EQ(m.voiceCount(), 1u);  // held until the audio system stops it
        m.Stop(7);
        EXPECT_EQ(m.voiceCount(), 0u);
    }
}

TEST(AudioMixerTest, InterpolatesBetweenSamplesAndLoopsAround) {
    AudioMixer m(100);
    m.Start(1, Clip({0.0f, 0.8f}, 100), {.pitch = 0.5f, .loop = true});
    const auto out = Mix(m, 6);
    const float want[] = {0.0f, 0.4f, 0.8f, 0.4f, 0.0f, 0.4f};
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(out[i], want[i], 1e-6f) << i;

    // A held one-off plays again from the start when it is made to loop.
    AudioMixer once(100);
    once.Start(2, Clip({0.5f, 0.5f}, 100), {});
    Mix(once, 4);
    once.Change(2, {.loop = true});
    EXPECT_FLOAT_EQ(Mix(once, 1)[0], 0.5f);
}

TEST(AudioMixerTest, StartingAnIdAgainRestartsItAndUnknownIdsAreIgnored) {
    AudioMixer m(100);
    m.Start(1, Clip({0.1f, 0.2f, 0.3f}, 100), {});
    Mix(m, 2);
    m.Start(1, Clip({0.5f, 0.5f}, 100), {});
    EXPECT_EQ(m.voiceCount(), 1u);
    EXPECT_FLOAT_EQ(Mix(m, 1)[0], 0.5f);
    m.Change(42, {.volume = 0.1f});
    m.Stop(42);
    m.Start(3, nullptr, {});
    m.Start(4, Clip({}, 100), {});
    EXPECT_EQ(m.voiceCount(), 1u);
}

TEST(SdlAudioOutputTest, OpensTheDummyDeviceAndTracksVoices) {
    // No sound card on a test machine: SDL's dummy driver stands in for the device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto out = SdlAudioOutput::Open(&error);
    ASSERT_NE(out, nullptr) << error;
    EXPECT_EQ(out->driver(), "dummy");
    EXPECT_GT(out->sampleRate(), 0);
    EXPECT_GE(out->channels(), 1);
    out->Start(1, Clip(std::vector<float>(100, 0.5f), 22050), {});
    out->Change(1, {.volume = 0.3f, .loop = true});
    out->SetListenerVolume(0.5f);
    EXPECT_EQ(out->voiceCount(), 1u);
    out->Stop(1);
    EXPECT_EQ(out->voiceCount(), 0u);
}

TEST(SdlAudioOutputTest, NoDeviceIsReportedNotFatal) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string error;
    EXPECT_EQ(SdlAudioOutput::Open(&error), nullptr);
    EXPECT_NE(error.find("no audio device"), std::string::npos) << error;
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace engine
