/*
 * Drives audio sources through an engine whose sound output only records the calls it gets, so
 * playback can be checked without a device. A test sets up a source, plays it, steps the engine in
 * 0.1 s frames, then compares the recorded starts, stops and changes with the source's own clock
 * and state. The recipe tests at the end build clips from JSON descriptions instead, looking at
 * the samples produced, the errors reported and the trip through a component's fields.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"

namespace engine {
namespace {

using Call = RecordingAudioOutput::Call;

// A clip of exactly the given length (1000 samples a second keeps the arithmetic plain).
AudioClipPtr ClipOf(const char* name, float seconds) {
    // The samples are all zero because these tests look at clocks and calls, not at sound; 0.35 s
    // makes 350 of them.
    return std::make_shared<AudioClip>(name, std::vector<float>(size_t(seconds * 1000), 0.0f),
                                       1000);
}

class AudioTest : public ::testing::Test {
protected:
    // The raw pointer to the output is taken before the move, since the audio system owns it
    // afterwards. Calls are cleared last, so that calls[0] is the first one a test causes and not
    // something recorded during installation.
    AudioTest() : engine_(EngineOptions{.consoleLog = false}) {
        log_ = &engine_.log.AddSink<RecordingSink>();
        auto out = std::make_unique<RecordingAudioOutput>();
        out_ = out.get();
        engine_.GetService<AudioSystem>().SetOutput(std::move(out));
        out_->calls.clear();
        obj_ = &engine_.CreateObject("Speaker");
    }
    // Each call adds another component to the same Speaker object. Nothing sounds until the test
    // calls Play or PlayOneShot.
    AudioSource& Source(AudioClipPtr clip = nullptr) {
        auto& s = obj_->AddComponent<AudioSource>();
        s.playOnAwake = false;
        s.clip = std::move(clip);
        return s;
    }
    // Frames of 0.1 s.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_.Step(0.1);
    }
    long Count(Call::Kind kind) const {
        return std::count_if(out_->calls.begin(), out_->calls.end(),
                             [&](const Call& c) { return c.kind == kind; });
    }
    std::vector<Call::Kind> Kinds() const {
        std::vector<Call::Kind> k;
        for (const Call& c : out_->calls) k.push_back(c.kind);
        return k;
    }

    // The engine owns what the three pointers below refer to, so they are good only while it
    // lives.
    Engine engine_;
    RecordingSink* log_;
    RecordingAudioOutput* out_;
    SceneObject* obj_;
};

TEST_F(AudioTest, APlayingClipEndsWhenItsLengthHasPassed) {
    AudioSource& s = Source(ClipOf("beep", 0.35f));
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    Frames(3);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.3f, 1e-5f);
    // The fourth frame brings the clock to 0.4 s, past the clip's 0.35 s: the source stops, its
    // time returns to 0 and the output is told.
    Frames(1);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0f);
    ASSERT_EQ(Kinds(), (std::vector{Call::Kind::Start, Call::Kind::Stop}));
    EXPECT_EQ(out_->calls[0].clip, "beep");
}

TEST_F(AudioTest, PitchRunsTheClockFasterAndTimeScaleDoesNot) {
    AudioSource& s = Source(ClipOf("beep", 0.4f));
    // At pitch 2 a 0.1 s frame advances the clip by 0.2 s, so 0.4 s of sound is over after two
    // frames instead of four.
    s.pitch = 2;
    engine_.time.timeScale = 0;  // a paused game still finishes its sounds
    s.Play();
    Frames(1);
    EXPECT_TRUE(s.isPlaying());
    Frames(1);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, ALoopingClipPlaysUntilStopped) {
    AudioSource& s = Source(ClipOf("music", 0.25f));
    s.loop = true;
    s.Play();
    // What runs past the end must carry into the next loop: 0.3 s becomes 0.05 s. A clock merely
    // reset to 0 would restart on frames 3, 6 and 9 and read 0.1 here.
    Frames(10);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.0f, 1e-4f);  // 1 s is four whole loops
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioTest, OneShotsOverlapAndKeepTheSourcePlayingUntilTheLastEnds) {
    AudioSource& s = Source();
    s.volume = 0.8f;
    s.PlayOneShot(ClipOf("coin", 0.15f));
    // The coin starts one frame ahead of the paper. After two frames it has run 0.2 s of its 0.15
    // s and is over, while the paper has run 0.1 s and needs the third frame.
    Frames(1);
    s.PlayOneShot(ClipOf("paper", 0.15f), 0.5f);
    Frames(1);
    EXPECT_TRUE(s.isPlaying());  // the first ended, the second still sounds
    Frames(1);
    EXPECT_FALSE(s.isPlaying());
    ASSERT_EQ(Kinds(), (std::vector{Call::Kind::Start, Call::Kind::Start, Call::Kind::Stop,
                                    Call::Kind::Stop}));
    EXPECT_FLOAT_EQ(out_->calls[0].settings.volume, 0.8f);
    // A one-shot's own scale multiplies the source's volume: 0.8 x 0.5 = 0.4.
    EXPECT_FLOAT_EQ(out_->calls[1].settings.volume, 0.4f);
    // Stops name the voice they end, which shows that the coin went first.
    EXPECT_EQ(out_->calls[2].voice, out_->calls[0].voice);
}

TEST_F(AudioTest, PlayRestartsTheMainClipAndStopEndsOneShotsToo) {
    AudioSource& s = Source(ClipOf("beep", 1.0f));
    s.Play();
    Frames(5);
    s.Play();
    EXPECT_EQ(s.time(), 0.0f);
    s.PlayOneShot(ClipOf("coin", 1.0f));
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    // One stop comes from the second Play, which ends the voice it replaces; the other two are the
    // restarted clip and the coin, both ended by Stop.
    EXPECT_EQ(Count(Call::Kind::Stop), 3);
}

TEST_F(AudioTest, VolumeMuteAndPitchChangesReachThePlayingVoiceOncePerFrame) {
    AudioSource& s = Source(ClipOf("music", 5.0f));
    s.Play();
    // Both fields are set after the voice has started, and the next frame sends them together as a
    // single change.
    s.volume = 0.5f;
    s.pitch = 1.5f;
    Frames(1);
    s.mute = true;
    Frames(1);
    Frames(1);  // nothing changed
    ASSERT_EQ(Kinds(), (std::vector{Call::Kind::Start, Call::Kind::Change, Call::Kind::Change}));
    EXPECT_EQ(out_->calls[1].settings, (VoiceSettings{0.5f, 1.5f, false}));
    // Muting sends a volume of 0 and leaves the pitch alone.
    EXPECT_EQ(out_->calls[2].settings, (VoiceSettings{0.0f, 1.5f, false}));
    EXPECT_TRUE(s.isPlaying());  // muted sound still runs
}

TEST_F(AudioTest, ListenerVolumeIsGlobalAndReachesTheOutput) {
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    AudioListener::SetVolume(0);
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    AudioListener::SetVolume(1);
    // No frame is stepped here: the listener's volume goes out as soon as it is set, and reading
    // it records nothing.
    ASSERT_EQ(Kinds(), (std::vector{Call::Kind::ListenerVolume, Call::Kind::ListenerVolume}));
    EXPECT_EQ(out_->calls[0].listenerVolume, 0.0f);
    EXPECT_EQ(out_->calls[1].listenerVolume, 1.0f);
}

TEST_F(AudioTest, SourcesAddedAndDestroyedAtRunTime) {
    AudioSource& a = Source(ClipOf("a", 10));
    // Setting the flag on a source that is already awake must not start it. If it did, the Play
    // below would be a restart and add a third stop to the count.
    a.playOnAwake = true;
    // Play on awake: a source created with its clip (as a loader does) starts when enabled.
    SceneObject& o = engine_.CreateObject("Loaded");
    AudioSource* b = nullptr;
    {
        // The batch holds back enabling until its scope closes, so the clip is in place when play
        // on awake is considered.
        Engine::CreationBatch batch(engine_);
        b = &o.AddComponent<AudioSource>();
        b->clip = ClipOf("b", 10);
    }
    EXPECT_TRUE(b->isPlaying());
    a.Play();
    engine_.Destroy(a);
    engine_.Destroy(o);
    // The checks wait for a frame, so they do not require the voices to end inside Destroy itself.
    Frames(1);
    EXPECT_TRUE(engine_.GetService<AudioSystem>().voices().empty());
    EXPECT_EQ(Count(Call::Kind::Stop), 2);

    // Disabling stops too; playing while disabled is refused.
    AudioSource& c = Source(ClipOf("c", 10));
    c.Play();
    c.SetEnabled(false);
    EXPECT_FALSE(c.isPlaying());
    c.Play();
    EXPECT_FALSE(c.isPlaying());
    EXPECT_TRUE(log_->Contains(LogLevel::Warning,
                               "AudioSource on Speaker cannot play while disabled or inactive"));
}

TEST_F(AudioTest, PlayingWithoutAClipWarns) {
    AudioSource& s = Source();
    // The two ways of playing have separate warnings, and neither may leave the source playing.
    s.Play();
    s.PlayOneShot(nullptr);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(log_->Contains(LogLevel::Warning, "AudioSource on Speaker has no clip to play"));
    EXPECT_TRUE(
        log_->Contains(LogLevel::Warning, "AudioSource.PlayOneShot on Speaker was given no clip"));
}

TEST(SoundRecipeTest, RecipesSynthesiseClipsOfTheirLength) {
    Engine e(EngineOptions{.consoleLog = false});
    const std::pair<const char*, float> cases[] = {
        {R"({"kind":"tone","length":0.2,"frequency":440})", 0.2f},
        {R"({"kind":"chirp","length":0.5,"frequency":300,"endFrequency":1200})", 0.5f},
        {R"({"kind":"noise","length":0.1,"volume":0.3})", 0.1f},
    };
    for (auto [json, length] : cases) {
        SCOPED_TRACE(json);
        auto clip = AudioClip::FromRecipeJson(Json::parse(json), "clip");
        ASSERT_TRUE(clip);
        EXPECT_NEAR(clip->length(), length, 1e-4f);
        float peak = 0;
        for (float v : clip->samples()) peak = std::max(peak, std::fabs(v));
        // The peak must reach at least half the recipe's volume without exceeding it: for the
        // noise at 0.3, between 0.15 and 0.3. The small allowance covers float rounding.
        EXPECT_GT(peak, 0.5f * clip->recipe()->volume);
        EXPECT_LE(peak, clip->recipe()->volume + 1e-6f);
        // Faded in and out: no click at either end.
        EXPECT_LT(std::fabs(clip->samples().front()), 0.05f);
        EXPECT_LT(std::fabs(clip->samples().back()), 0.05f);
    }
}

TEST(SoundRecipeTest, BadRecipesGiveAnErrorLineAndNoClip) {
    Engine e(EngineOptions{.consoleLog = false});
    // FromRecipeJson is given no engine, yet its errors arrive in this one's log, so the engine
    // must exist before any recipe is read.
    auto& log = e.log.AddSink<RecordingSink>();
    const std::pair<const char*, const char*> cases[] = {
        {R"([1, 2])", "sound recipe: expected an object, got [1,2]"},
        {R"({"length":1})", "sound recipe: \"kind\" is missing"},
        {R"({"kind":"tone","frequency":440})", "sound recipe: \"length\" is missing"},
        {R"({"kind":"tone","length":1})", "sound recipe: \"frequency\" is missing"},
        {R"({"kind":"chirp","length":1,"frequency":300})",
         "sound recipe: \"endFrequency\" is missing"},
        {R"({"kind":"tone","length":-0.5,"frequency":440})",
         "sound recipe: \"length\" must be greater than 0, got -0.5"},
        {R"({"kind":"noise","length":1e9})",
         "sound recipe: \"length\" must be at most 30, got 1000000000"},
        {R"({"kind":"tone","length":1,"frequency":-3})",
         "sound recipe: \"frequency\" must be greater than 0, got -3"},
        {R"({"kind":"chirp","length":1,"frequency":3,"endFrequency":0})",
         "sound recipe: \"endFrequency\" must be greater than 0, got 0"},
        {R"({"kind":"noise","length":1,"volume":2})",
         "sound recipe: \"volume\" must be between 0 and 1, got 2"},
    };
    for (auto [json, error] : cases) {
        // Without clearing, a line left by an earlier case could satisfy a later one.
        log.Clear();
        EXPECT_EQ(AudioClip::FromRecipeJson(Json::parse(json), "jump"), nullptr) << json;
        EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("Clip \"jump\": ") + error)) << json;
    }
    // Values of the wrong type are refused by the data reader, with its own message.
    for (const char* json :
         {R"({"kind":"buzz","length":1})", R"({"kind":"tone","length":"long"})"}) {
        log.Clear();
        EXPECT_EQ(AudioClip::FromRecipeJson(Json::parse(json), "jump"), nullptr) << json;
        // Only the number of errors is checked, because the wording belongs to the reader.
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << json;
    }
}

TEST(SoundRecipeTest, ClipFieldsReadInlineRecipesAndWriteThemBack) {
    Engine e(EngineOptions{.consoleLog = false});
    AudioSource& s = e.CreateObject("Speaker").AddComponent<AudioSource>();
    std::string error;
    ASSERT_TRUE(FromJson(R"({"clip":{"kind":"tone","length":0.25,"frequency":660},"volume":0.5})",
                         s, &error))
        << error;
    ASSERT_TRUE(s.clip);
    EXPECT_NEAR(s.clip->length(), 0.25f, 1e-4f);
    EXPECT_EQ(s.volume, 0.5f);
    // The clip is written back as its recipe, not as samples. Exact comparison works because 0.25
    // and 660 have exact binary forms.
    const Json written = Json::parse(ToJson(s));
    EXPECT_EQ(written["clip"]["frequency"], 660.0);
    EXPECT_EQ(written["clip"]["length"], 0.25);

    // A bad recipe inside a component fails the whole read, and the recipe's own message comes
    // back through error, possibly with other text around it.
    EXPECT_FALSE(FromJson(R"({"clip":{"kind":"tone","length":-1,"frequency":660}})", s, &error));
    EXPECT_NE(error.find("sound recipe: \"length\" must be greater than 0, got -1"),
              std::string::npos)
        << error;
}

}  // namespace
}  // namespace engine
