/*
 * Drives sound effects, scene music, rising-pitch combo sounds and the sound button against an
 * audio output that records calls instead of playing them. SoundWorld installs that output and
 * registers short tone files; each test then advances simulated time and compares the recorded
 * starts, pitches and volumes with the expected ones. Timing matters throughout: the clip lengths
 * set in the fixture decide when a source becomes idle, when a pooled copy returns and when a
 * controller removes itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/SceneManager.h"
#include "engine/pool/Pool.h"
#include "engine/ui/Button.h"
#include "template/helper/AudioController.h"
#include "template/helper/MusicController.h"
#include "template/helper/SoundController.h"
#include "template/helper/SoundIconToggler.h"
#include "tests/template/FlowWorld.h"

namespace {

using engine::RecordingAudioOutput;
using Call = RecordingAudioOutput::Call;
using flowtest::FlowWorld;
using namespace TamselTemplate::Helper;

// A tone of the given length, written as a data file would hold it.
std::string Tone(float seconds, int hz = 440) {
    // std::to_string writes a float with six decimals, so Tone(0.5f, 2200) gives a frequency of
    // 2200 and a length of 0.500000.
    return R"({"kind": "tone", "frequency": )" + std::to_string(hz) + R"(, "length": )" +
           std::to_string(seconds) + "}";
}

// A world whose audio output records every voice, with sound files in its data folder.
struct SoundWorld : ::testing::Test {
    FlowWorld w;
    // The audio system takes ownership of the output, and the raw pointer kept here is for reading
    // its calls. It needs w to be built first, so the declaration order matters. Clearing the list
    // drops whatever the hand-over itself recorded, so tests count from zero.
    RecordingAudioOutput* out = [this] {
        auto o = std::make_unique<RecordingAudioOutput>();
        RecordingAudioOutput* raw = o.get();
        w.engine.GetService<engine::AudioSystem>().SetOutput(std::move(o));
        raw->calls.clear();
        return raw;
    }();
    engine::AssetDatabase& files = w.engine.GetService<engine::AssetDatabase>();

    // The lengths are part of the tests' arithmetic: the coin lasts 0.5 s, the win sound 1 s and
    // each music track 4 s.
    SoundWorld() {
        files.AddFile("sounds/coin.json", Tone(0.5f, 2200));
        files.AddFile("sounds/win.json", Tone(1.0f, 1046));
        files.AddFile("music/menu.json", Tone(4.0f, 220));
        files.AddFile("music/run.json", Tone(4.0f, 330));
        files.AddFile("templates/coin_source.json",
                      R"({"name": "CoinSound", "components": [{"type": "AudioSource",
                          "clip": "sounds/coin.json", "playOnAwake": false}]})");
    }
    // The clips started so far, in order.
    std::vector<std::string> Started() const {
        // Only Start calls count, so volume or mute changes on a running voice don't appear. A
        // clip started twice is listed twice.
        std::vector<std::string> names;
        for (const Call& c : out->calls)
            if (c.kind == Call::Kind::Start) names.push_back(c.clip);
        return names;
    }
    // Runs parallel to Started(): entry i is the pitch that the i-th started clip had at its
    // start.
    std::vector<float> StartedPitches() const {
        std::vector<float> pitches;
        for (const Call& c : out->calls)
            if (c.kind == Call::Kind::Start) pitches.push_back(c.settings.pitch);
        return pitches;
    }
    size_t Sources(const engine::Component& on) const {
        return on.sceneObject().GetComponents<engine::AudioSource>().size();
    }
};

using SoundControllerTest = SoundWorld;

TEST_F(SoundControllerTest, ARepeatedClipStartsOnceUntilItsSourceIsGoneUnlessDuplicatesAreOn) {
    // With duplicates off, the request at 0.5 s is dropped, and by 1.55 s the first source's 0.5 s
    // + 1 s are over, so the third request starts: two starts. With duplicates on, the second
    // effect starts at 0.5 s and counts until 2 s, so the clip still reads as playing at 1.55 s
    // and all three requests start.
    for (bool duplicates : {false, true}) {
        SCOPED_TRACE(duplicates ? "duplicates on" : "duplicates off");
        out->calls.clear();
        auto& sounds = w.Object("Sounds").AddComponent<SoundController>();
        sounds.enableDuplicateClips = duplicates;
        const engine::AudioClipPtr coin = engine::AudioClip::Load("sounds/coin.json");
        ASSERT_TRUE(coin);

        sounds.CreateSoundEffect(coin);
        w.Seconds(0.5);  // the clip has ended: its source still counts for 1 s more
        EXPECT_TRUE(sounds.IsClipPlaying(coin));
        sounds.CreateSoundEffect(coin);
        EXPECT_EQ(Started().size(), duplicates ? 2u : 1u);
        w.Seconds(1.05);  // 0.5 s + 1 s after the first request
        EXPECT_EQ(sounds.IsClipPlaying(coin), duplicates);
        sounds.CreateSoundEffect(coin);
        EXPECT_EQ(Started().size(), duplicates ? 3u : 2u);
        // The effects took sources made at creation: none was added for them.
        EXPECT_EQ(Sources(sounds), SoundController::kPooledSources);
        // Each pass builds its own controller, so the old one and its sources have to go first.
        w.engine.DestroyImmediate(sounds.sceneObject());
    }
}

TEST_F(SoundControllerTest, MoreEffectsAtOnceThanSourcesAllSoundInOrder) {
    auto& sounds = w.Object("Sounds").AddComponent<SoundController>();
    sounds.enableDuplicateClips = true;
    const engine::AudioClipPtr coin = engine::AudioClip::Load("sounds/coin.json");
    // Two more than the sources made at creation, so the last two requests find none idle and must
    // each add one.
    const size_t count = SoundController::kPooledSources + 2;
    for (size_t i = 0; i < count; ++i) sounds.CreateSoundEffect(coin);
    EXPECT_EQ(Started(), std::vector<std::string>(count, "sounds/coin.json"));
    EXPECT_EQ(Sources(sounds), count);
    // Each source is held for the 0.5 s clip and 1 s more, so 1.6 s frees them all. The second
    // round then doubles the starts without adding a source.
    w.Seconds(1.6);  // every one is idle again: the next ones reuse them
    for (size_t i = 0; i < count; ++i) sounds.CreateSoundEffect(coin);
    EXPECT_EQ(Started().size(), 2 * count);
    EXPECT_EQ(Sources(sounds), count);
}

TEST_F(SoundControllerTest, SwitchingOffStopsNewEffectsAndLetsRunningOnesFinish) {
    auto& sounds = w.Object("Sounds").AddComponent<SoundController>();
    EXPECT_TRUE(sounds.isOn);
    const engine::AudioClipPtr win = engine::AudioClip::Load("sounds/win.json");
    sounds.CreateSoundEffect(win);
    sounds.SwitchSound(false);
    sounds.CreateSoundEffect(engine::AudioClip::Load("sounds/coin.json"));
    sounds.CreateSoundEffectAt("sounds/coin.json");
    // Half of the 1 s win sound, so its source must still be playing although sound was switched
    // off.
    w.Seconds(0.5);
    auto* playing = sounds.GetComponent<engine::AudioSource>();
    ASSERT_NE(playing, nullptr);
    EXPECT_TRUE(playing->isPlaying());
    EXPECT_EQ(Started(), (std::vector<std::string>{"sounds/win.json"}));
    sounds.SwitchSound(true);
    // Only this coin request starts. The two made while sound was off were dropped, not queued, or
    // more coins would be listed below.
    sounds.CreateSoundEffectAt("sounds/coin.json");
    EXPECT_EQ(Started(), (std::vector<std::string>{"sounds/win.json", "sounds/coin.json"}));

    // A null clip is refused with a warning and raises no error.
    sounds.CreateSoundEffect(nullptr);
    EXPECT_EQ(w.Lines(engine::LogLevel::Warning),
              (std::vector<std::string>{"SoundController.CreateSoundEffect was given no clip"}));
    EXPECT_TRUE(w.Errors().empty());
}

TEST_F(SoundControllerTest, DesignerEventsPlayClipsNamedByTheirFiles) {
    files.AddFile("scenes/sounds.json", R"({"objects": [
        {"id": "sounds", "name": "Sounds", "components": [{"type": "SoundController"}]},
        {"name": "Button", "components": [{"type": "Button", "onClick": [
            {"target": {"ref": "sounds"}, "component": "SoundController",
             "method": "CreateSoundEffect", "argument": "sounds/win.json"},
            {"target": {"ref": "sounds"}, "component": "SoundController",
             "method": "CreateSoundEffect", "argument": "sounds/nothing.json"}]}]}]})");
    auto& scenes = w.engine.GetService<engine::SceneManager>();
    scenes.SetBuildList({"scenes/sounds.json"});
    ASSERT_TRUE(scenes.LoadScene(0));
    // One click runs both listeners. Each passes a path as text, which is turned into a clip
    // before the call; the path with no file logs one error and starts nothing.
    w.engine.Find("Button")->GetComponent<engine::Button>()->Click();
    EXPECT_EQ(Started(), (std::vector<std::string>{"sounds/win.json"}));
    EXPECT_EQ(w.Errors(), (std::vector<std::string>{
                              "Clip \"sounds/nothing.json\": missing file 'sounds/nothing.json'"}));
}

// Scenes 0 and 1 of a build, each with its own music controller set-up.
struct MusicControllerTest : SoundWorld {
    engine::SceneManager& scenes = w.engine.GetService<engine::SceneManager>();
    // Both scenes get identical controllers, so only the index of the loaded scene can decide
    // which track plays.
    void Build(const std::string& controllers) {
        files.AddFile("scenes/menu.json", R"({"objects": [)" + controllers + "]}");
        files.AddFile("scenes/run.json", R"({"objects": [)" + controllers + "]}");
        scenes.SetBuildList({"scenes/menu.json", "scenes/run.json"});
    }
    // The musics text is pasted between the array brackets as it stands, so several entries must
    // already be separated by commas.
    static std::string Controller(const std::string& name, const std::string& musics) {
        return R"({"name": ")" + name +
               R"(", "components": [{"type": "MusicController", "sceneMusics": [)" + musics +
               "]}]}";
    }
    // Gives null both when the object doesn't exist and when it has no source yet; the controller
    // makes its source only in its first frame.
    engine::AudioSource* Player(const char* object) const {
        engine::SceneObject* o = w.engine.Find(object);
        return o ? o->GetComponent<engine::AudioSource>() : nullptr;
    }
};

TEST_F(MusicControllerTest, EachScenePlaysItsOwnTrackInALoopTheLaterEntryWinning) {
    Build(Controller("Music", R"({"sceneIndex": 0, "musicClip": "music/menu.json"},
                                 {"sceneIndex": 1, "musicClip": "music/menu.json"},
                                 {"sceneIndex": 1, "musicClip": "music/run.json"})"));
    for (auto [index, track] : {std::pair{0, "music/menu.json"}, {1, "music/run.json"}}) {
        // Drops the previous scene's start, so each pass sees only its own track.
        out->calls.clear();
        ASSERT_TRUE(scenes.LoadScene(index));
        w.Frames(1);
        EXPECT_EQ(Started(), std::vector<std::string>{track}) << "scene " << index;
        ASSERT_NE(Player("Music"), nullptr);
        EXPECT_TRUE(Player("Music")->loop);
        w.Seconds(6);  // past the 4 s track: it loops
        EXPECT_TRUE(Player("Music")->isPlaying());
    }
    EXPECT_TRUE(w.Errors().empty());
}

TEST_F(MusicControllerTest, ASceneWithoutATrackLogsItsIndexAndStaysSilent) {
    Build(Controller("Music", R"({"sceneIndex": 0, "musicClip": "music/menu.json"})"));
    ASSERT_TRUE(scenes.LoadScene(1));
    // Two frames, so an error repeated every frame would show up twice in the exact comparison
    // below.
    w.Frames(2);
    EXPECT_EQ(w.Errors(),
              (std::vector<std::string>{"Couldn't find music clip for this scene index: 1"}));
    EXPECT_TRUE(Started().empty());
    // Only the component is gone: the Music object is still found, or this line would dereference
    // null.
    EXPECT_EQ(w.engine.Find("Music")->GetComponent<MusicController>(), nullptr);
}

TEST_F(MusicControllerTest, ASecondControllerLosesOnlyItsComponentAndTheFirstPlaysOn) {
    Build(Controller("First", R"({"sceneIndex": 0, "musicClip": "music/menu.json"})") + "," +
          Controller("Second", R"({"sceneIndex": 0, "musicClip": "music/run.json"})"));
    ASSERT_TRUE(scenes.LoadScene(0));
    engine::SceneObject* second = w.engine.Find("Second");
    ASSERT_NE(second, nullptr);
    // Unlike a Singleton duplicate, which takes its whole object with it, the second music
    // controller leaves its object in the scene.
    EXPECT_EQ(second->GetComponent<MusicController>(), nullptr);
    w.Frames(1);
    EXPECT_EQ(Started(), std::vector<std::string>{"music/menu.json"});
    EXPECT_EQ(MusicController::Request().Get(),
              w.engine.Find("First")->GetComponent<MusicController>());
}

TEST_F(MusicControllerTest, SwitchingMutesTheRunningMusicFromTheFirstFrameOn) {
    Build(Controller("Music", R"({"sceneIndex": 0, "musicClip": "music/menu.json"})"));
    ASSERT_TRUE(scenes.LoadScene(0));
    auto music = MusicController::Request();
    ASSERT_TRUE(music);
    // The choice is remembered in isOn and applied when the player is made in the next frame.
    music->SwitchSound(false);  // before the first frame: no player to mute yet
    EXPECT_FALSE(music->_musicSource);
    w.Frames(1);
    ASSERT_NE(Player("Music"), nullptr);
    EXPECT_TRUE(Player("Music")->mute);  // made muted, as isOn was off
    music->SwitchSound(true);
    w.Frames(1);
    EXPECT_FALSE(Player("Music")->mute);
    music->SwitchSound(false);
    w.Frames(1);
    // Muted music keeps running silently.
    EXPECT_TRUE(Player("Music")->isPlaying());
    // Muting reaches the output as a change to volume 0 on the running voice, not as a stop, so
    // the track keeps its place.
    EXPECT_EQ(out->calls.back().kind, Call::Kind::Change);
    EXPECT_EQ(out->calls.back().settings.volume, 0.0f);

    w.engine.DestroyImmediate(music->sceneObject());
    EXPECT_FALSE(MusicController::Request());
    // An empty lookup here logs an error, where Singleton's Request logs a warning.
    EXPECT_EQ(w.Errors(), (std::vector<std::string>{"There is no music controller in scene"}));
}

struct AudioControllerTest : SoundWorld {
    // Loading in a member initialiser works because the SoundWorld base, whose constructor
    // registers the template file, is complete before this member is built.
    engine::Template source = engine::Template::Load("templates/coin_source.json");
};

TEST_F(AudioControllerTest, EachPlayRisesByOneStepAndResetStartsOver) {
    AudioController& combo = AudioController::Create(source);
    EXPECT_EQ(combo.sceneObject().name, "audioController");
    // The pitch is 0 until Initialize brings it to the starting value of 1, so Initialize has to
    // come before the first Play.
    EXPECT_EQ(combo.currentPitch, 0.0f);
    combo.Initialize();
    // Five catches on five frames in a row, then a reset.
    for (int i = 0; i < 5; ++i) {
        combo.Play(0);
        w.Frames(1);
    }
    // Without the reset the sixth play would sound at 1.5; with it the pitch is back at 1.0, and
    // that play then leaves 1.1 behind.
    combo.ResetPitch();
    combo.Play(0);
    w.Frames(1);
    const std::vector<float> pitches = StartedPitches();
    const float want[] = {1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.0f};
    ASSERT_EQ(pitches.size(), std::size(want));
    // Compared with a tolerance because adding 0.1 repeatedly in floats doesn't land exactly on
    // the listed values.
    for (size_t i = 0; i < pitches.size(); ++i) EXPECT_NEAR(pitches[i], want[i], 1e-6f) << i;
    EXPECT_EQ(Started().front(), "sounds/coin.json");
    EXPECT_NEAR(combo.currentPitch, 1.1f, 1e-6f);
}

TEST_F(AudioControllerTest, APlayTakesItsPitchWhenSpawnedAndRisesItAfterItsDelay) {
    AudioController& combo = AudioController::Create(source);
    combo.Initialize();
    combo.Play(0.2f);
    combo.Play(0.2f);  // spawned before the first has sounded: the same pitch
    EXPECT_EQ(combo.currentPitch, 1.0f);
    w.Seconds(0.1);
    EXPECT_TRUE(Started().empty());
    w.Seconds(0.15);
    EXPECT_EQ(StartedPitches(), (std::vector<float>{1.0f, 1.0f}));
    // Both plays took pitch 1.0, but each still raised it by one step when it sounded: 1.0 + 0.1 +
    // 0.1 = 1.2.
    EXPECT_NEAR(combo.currentPitch, 1.2f, 1e-6f);
}

TEST_F(AudioControllerTest, PlayedClipsGoBackToThePoolAndAnIdleControllerRemovesItself) {
    engine::Ref<AudioController> combo = AudioController::Create(source);
    combo->Initialize();
    // A full step puts the second play at pitch 2, which halves the 0.5 s clip to 0.25 s and shows
    // that the pool follows the real playing time.
    combo->pitchStep = 1.0f;
    combo->Play(0);
    w.Frames(1);
    EXPECT_EQ(engine::Pool::PooledCount(source), 0);
    w.Seconds(0.55);  // the 0.5 s clip at pitch 1 has ended
    EXPECT_EQ(engine::Pool::PooledCount(source), 1);
    combo->Play(0);  // re-uses the pooled copy, at pitch 2: over in 0.25 s
    w.Seconds(0.3);
    EXPECT_EQ(engine::Pool::PooledCount(source), 1);
    EXPECT_EQ(StartedPitches(), (std::vector<float>{1.0f, 2.0f}));

    // 1 s after the last play started the controller goes, and a new one with no play at all
    // goes 1 s after its creation.
    w.Seconds(0.6);
    EXPECT_TRUE(combo);
    w.Seconds(0.2);
    EXPECT_FALSE(combo);
    engine::Ref<AudioController> idle = AudioController::Create(source);
    w.Seconds(0.95);
    EXPECT_TRUE(idle);
    w.Seconds(0.1);
    EXPECT_FALSE(idle);
    EXPECT_TRUE(w.Errors().empty());
}

TEST_F(AudioControllerTest, AKeptControllerOutlivesItsQuietSecondAndPlaysOnFromThePool) {
    engine::Ref<AudioController> combo = AudioController::Create(source);
    combo->removeWhenIdle = false;
    combo->Initialize();
    combo->Play(0);
    w.Seconds(1.5);
    ASSERT_TRUE(combo);
    // The timer has run past the limit, so removeWhenIdle alone is what keeps the controller
    // alive.
    EXPECT_GT(combo->timer, combo->maxPassiveDuration);
    EXPECT_EQ(engine::Pool::PooledCount(source), 1);
    // Starts the pitch over, as the first play left it at 1.1 and the second is expected at 1.0.
    combo->ResetPitch();
    combo->Play(0);
    w.Frames(1);
    // The copy returned by the first play is out of the pool again, in use by the second.
    EXPECT_EQ(engine::Pool::PooledCount(source), 0);
    EXPECT_EQ(StartedPitches(), (std::vector<float>{1.0f, 1.0f}));
    EXPECT_TRUE(w.Errors().empty());
}

TEST_F(SoundWorld, TheSoundButtonSilencesEverythingAndSwapsItsIcon) {
    files.AddFile("scenes/button.json", R"({"objects": [
        {"name": "Canvas", "components": [{"type": "Canvas"},
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]}],
         "children": [
           {"id": "button", "name": "SoundButton", "components": [
              {"type": "RectTransform", "sizeDelta": [100, 100]}, {"type": "Image"},
              {"type": "Button", "onClick": [{"target": {"ref": "button"},
                 "component": "SoundIconToggler", "method": "SetAudioListenerOnOff"}]},
              {"type": "SoundIconToggler", "onIcon": {"ref": "on"}, "offIcon": {"ref": "off"}}],
            "children": [{"id": "on", "name": "OnIcon"},
                         {"id": "off", "name": "OffIcon", "active": true}]}]}]})");
    w.Input();
    auto& scenes = w.engine.GetService<engine::SceneManager>();
    scenes.SetBuildList({"scenes/button.json"});
    engine::AudioListener::SetVolume(0.3f);  // whatever came before: the first frame sets 1
    ASSERT_TRUE(scenes.LoadScene(0));
    const engine::Ref<engine::SceneObject> on = w.engine.Find("OnIcon");
    const engine::Ref<engine::SceneObject> off = w.engine.Find("OffIcon");
    w.Frames(1);
    // Joins both icon states into one text, so "onoff" or an empty string would expose both or
    // neither being shown.
    auto shown = [&] {
        return std::string(on->activeSelf() ? "on" : "") + (off->activeSelf() ? "off" : "");
    };
    EXPECT_EQ(engine::AudioListener::volume(), 1.0f);
    EXPECT_EQ(shown(), "on");

    auto tap = [&] {
        auto* input = w.engine.GetService<engine::TouchInputSystem>().scripted();
        // Press and release fall in separate frames, so the button sees a touch begin and then end
        // on it, which makes one click.
        input->Down(0, {270, 480});
        w.Frames(1);
        input->Up(0, {270, 480});
        w.Frames(1);
    };
    tap();
    EXPECT_EQ(engine::AudioListener::volume(), 0.0f);
    EXPECT_EQ(shown(), "off");
    tap();
    EXPECT_EQ(engine::AudioListener::volume(), 1.0f);
    EXPECT_EQ(shown(), "on");
    // Any volume other than exactly 1 counts as off: the button brings it back to full.
    engine::AudioListener::SetVolume(0.99f);
    // A plain toggle between silent and audible would go to 0 from here.
    tap();
    EXPECT_EQ(engine::AudioListener::volume(), 1.0f);

    std::vector<float> heard;
    for (const Call& c : out->calls)
        if (c.kind == Call::Kind::ListenerVolume) heard.push_back(c.listenerVolume);
    // 0.3 and 0.99 are set by the test itself. The first 1 comes from the toggler's first frame,
    // and 0, 1 and the last 1 come from the three taps. The exact list also shows that no frame in
    // between sends the volume again.
    EXPECT_EQ(heard, (std::vector<float>{0.3f, 1.0f, 0.0f, 1.0f, 0.99f, 1.0f}));
    EXPECT_TRUE(w.Errors().empty());
}

}  // namespace
