/*
 * Checks that recorded input replays into a fresh engine with the same visible result, and that
 * the replay text survives a round trip and is refused when damaged. In the session test a Witness
 * in each Game logs what it sees; the recorder's inputs from the first Game feed the replayer of
 * the second, and the two logs must match. The format tests need no engine and go through
 * WriteReplay and ReadReplay alone.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/InputRecorder.h"
#include "engine/input/InputReplayer.h"
#include "engine/input/KeyInput.h"
#include "engine/input/Replay.h"
#include "engine/input/TouchInput.h"
#include "engine/input/TouchInputSystem.h"

namespace engine {
namespace {

// Every finger notification and key change a game would see, as one line each.
class Witness : public Component {
public:
    std::vector<std::string> seen;
    // Finger notifications are logged without a frame number, so their place among the numbered
    // Update lines shows when they came.
    void OnEnable() override {
        TouchInput::OnFingerDown().Subscribe(this, &Witness::Down);
        TouchInput::OnFingerUp().Subscribe(this, &Witness::Up);
    }
    void Update() override {
        const KeyInput& keys = engine().GetService<KeyInput>();
        const int64_t f = engine().time.frameCount;
        // Covers the keys PlaySession presses. A session using another key would need it added
        // here, or its loss in replay would go unseen.
        for (KeyCode k : {KeyCode::Escape, KeyCode::F11, KeyCode::Space}) {
            if (keys.GetKeyDown(k)) seen.push_back(Frame(f) + "key " + EnumName(k));
        }
        // Reads the tracked fingers directly besides the notifications, so a wrong position shows
        // up even when the downs and ups agree.
        for (const Finger& finger : engine().GetService<TouchInputSystem>().fingers()) {
            seen.push_back(Frame(f) + "finger " + std::to_string(finger.index) + " at " +
                           std::to_string(finger.screenPosition.x) + "," +
                           std::to_string(finger.screenPosition.y));
        }
        // Written on each update, even an idle one, so a missing or extra frame changes the log.
        // It also carries the pointer's x, the screen width and the focus, which raise no
        // notification here.
        seen.push_back(Frame(f) + "pointer " + std::to_string(Input::mousePosition().x) +
                       " screen " + std::to_string(Application::screenWidth()) +
                       (engine().application.focused ? "" : " away"));
    }
    void Down(const Finger& f) { seen.push_back("down " + std::to_string(f.index)); }
    void Up(const Finger& f) { seen.push_back("up " + std::to_string(f.index)); }

private:
    static std::string Frame(int64_t f) { return std::to_string(f) + ": "; }
};

// An engine with the component that raises finger notifications and a Witness to log them. Both
// sides of the comparison are built by this constructor, so they start alike.
struct Game {
    Game() : e(EngineOptions{.consoleLog = false}) {
        e.CreateObject("Touch").AddComponent<TouchInput>();
        witness = &e.CreateObject("Witness").AddComponent<Witness>();
    }
    Engine e;
    // Points at a component that belongs to e, so it is valid only while the engine and that
    // object live.
    Witness* witness;
};

// A short session: a tap that comes and goes within one poll (its up waits a frame), a drag of
// a second finger, keys, a moved pointer, a resized screen and a lost focus.
void PlaySession(Engine& e, ScriptedInput& touch) {
    // Input is queued ahead of the Step that should see it. The six Step calls below are the six
    // frames the test expects to be recorded.
    KeyInput& keys = e.GetService<KeyInput>();
    touch.Down(0, {10, 20});
    touch.Up(0, {10, 20});
    keys.Press(KeyCode::Escape);
    e.Step(1.0 / 60);
    keys.Release(KeyCode::Escape);
    touch.Down(1, {100, 100});
    keys.SetMousePosition({5, 6});
    e.Step(1.0 / 60);
    touch.Move(1, {120.5f, 99.25f});
    // Pressed so that the test can prove a kept-out key is dropped.
    keys.Press(KeyCode::F11);
    // Size and focus are set on the application itself, not through a touch or key call, yet the
    // recording has to carry them too.
    e.application.screenWidth = 600;
    e.application.focused = false;
    e.Step(1.0 / 60);
    keys.Release(KeyCode::F11);
    e.Step(1.0 / 60);
    touch.Up(1, {130, 98});
    keys.Press(KeyCode::Space);
    e.Step(1.0 / 60);
    e.Step(1.0 / 60);
}

TEST(InputReplay, ARecordedSessionReplaysToWhatTheGameSawWithoutAnyBackend) {
    Game live;
    auto& recorder = live.e.GetService<InputRecorder>();
    // Has to come before the session, or the F11 press would already be recorded.
    recorder.KeepOut(KeyCode::F11);
    PlaySession(live.e, *live.e.GetService<TouchInputSystem>().scripted());
    EXPECT_EQ(recorder.frames(), 6);
    // The kept-out key reached neither the game nor the recording.
    for (const std::string& s : live.witness->seen) EXPECT_EQ(s.find("F11"), std::string::npos);
    for (const RecordedInput& in : recorder.inputs()) {
        // get_if gives null for an input that is not a key change, so touches and the like pass
        // the check below.
        const auto* k = std::get_if<KeyChange>(&in.input);
        EXPECT_TRUE(k == nullptr || k->key != KeyCode::F11);
    }

    Game replayed;
    auto& replayer = replayed.e.GetService<InputReplayer>();
    replayer.Play(recorder.inputs());
    // What a live backend or a key press delivers meanwhile does not reach the game.
    ScriptedInput& stray = *replayed.e.GetService<TouchInputSystem>().scripted();
    // If either stray input got through, the log would gain a "down 7" or a Space press in the
    // first frame, whereas the session presses Space just before its fifth step.
    stray.Down(7, {1, 1});
    replayed.e.GetService<KeyInput>().Press(KeyCode::Space);
    // As many steps as were recorded: fewer would leave inputs unspent, more would add pointer
    // lines to the log.
    for (int i = 0; i < 6; ++i) replayed.e.Step(1.0 / 60);
    EXPECT_TRUE(replayer.spent());
    // The lines hold frame numbers, so this checks the timing as well as the content.
    EXPECT_EQ(replayed.witness->seen, live.witness->seen);
}

TEST(InputReplay, TheFileKeepsEveryKindOfInputToTheBit) {
    Replay r;
    // Quotes and a line break would split the header line if written raw; the expected text below
    // shows them escaped.
    r.gameVersion = "0.3.0 \"dev\"\n";
    r.dataHash = 0x0123456789abcdefULL;
    // The largest 64-bit value, which a detour through a double would round.
    r.seed = std::numeric_limits<uint64_t>::max();
    r.step = 1.0 / 60;
    r.screenWidth = 540;
    r.screenHeight = 960;
    r.scene = "idle";
    // Mixes ints, floats and strings. 1e-40f lies below the smallest normal float, and the
    // explicit length 8 keeps the zero byte inside the string, which would otherwise end after six
    // characters.
    r.store = {{"level", 3},
               {"odd key\t\x01", -7},
               {"volume", 0.1f},
               {"tiny", 1e-40f},
               {"name", std::string("a\\b\"c\x7f\0d", 8)}};
    // Several inputs may share a frame. The values sit at awkward spots: a negative zero, a float
    // near the top of its range, and a finger index of -1.
    r.inputs = {{0, TouchEvent{TouchEvent::Kind::Down, 0, {270.33334f, -0.0f}}},
                {0, KeyChange{KeyCode::Alpha7, true}},
                {2, TouchEvent{TouchEvent::Kind::Move, 1023, {1e-7f, 3e38f}}},
                {2, TouchEvent{TouchEvent::Kind::Up, -1, {1, 2}}},
                {3, PointerMove{{0.5f, 959.75f}}},
                {3, FocusChange{false}},
                {4, ScreenChange{1080, 1920}},
                {9, KeyChange{KeyCode::F12, false}}};
    // Must exceed the frame of the last input: with 10 frames they are numbered 0 to 9, and the
    // last input is at 9.
    r.frames = 10;
    r.finalState = 0xfedcba9876543210ULL;
    const std::string text = WriteReplay(r);
    Replay back;
    std::string error;
    ASSERT_TRUE(ReadReplay(text, back, error)) << error << "\n" << text;
    EXPECT_EQ(back, r);
    // Float comparison takes -0.0 and 0.0 as equal, so the text is compared as well, where a
    // difference of sign can show.
    EXPECT_EQ(WriteReplay(back), text);
    // Pins the header literally up to the first store line, so a change of layout is noticed even
    // if writer and reader still agree with each other.
    EXPECT_EQ(
        text.substr(0, text.find("\nstore")),
        "fanus-replay 1\ngame \"0.3.0 \\\"dev\\\"\\n\"\ndata 0123456789abcdef\n"
        "seed 18446744073709551615\nstep 0.016666666666666666\nscreen 540 960\nscene \"idle\"");
}

TEST(InputReplay, ABadOrCutShortFileIsRefusedWithItsLineAndReason) {
    const std::string head =
        "fanus-replay 1\ngame \"1\"\ndata 0000000000000001\nseed 5\nstep 0.02\nscreen 540 960\n"
        "scene \"\"\n";
    // Pairs a text with its exact message. Among the rules covered: input frames may not go back
    // (3 then 2 is refused), 'end 5' does not admit an input of frame 5, store lines come before
    // the inputs, and nothing follows the end line.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "it is not a replay of this game (it does not begin with 'fanus-replay')"},
        {"\x89PNG\r\n", "it is not a replay of this game (it does not begin with 'fanus-replay')"},
        {"fanus-replay 2\n", "it is a replay of format 2; this game reads format 1"},
        {"fanus-replay 1\ngame \"1\"\n",
         "line 2: expected 'data'; the file is cut short ('game \"1\"')"},
        {head, "it ends after line 7 without its end line: the file is cut short"},
        {head + "input 0 touch down 0 10", "line 8: it ends too early ('input 0 touch down 0 10')"},
        {head + "input 3 key W down\ninput 2 key W up\nend 5 0000000000000000\n",
         "line 9: expected a frame from 3 to 2147483646, got '2' ('input 2 key W up')"},
        {head + "input 5 key W down\nend 5 0000000000000000\n",
         "line 9: an input of frame 5 comes after the last frame ('end 5 0000000000000000')"},
        {head + "input 0 key Hyper down\nend 1 0000000000000000\n",
         "line 8: unknown key 'Hyper' ('input 0 key Hyper down')"},
        {head + "input 0 touch down 0 nan 1\nend 1 0000000000000000\n",
         "line 8: expected a finite x, got 'nan' ('input 0 touch down 0 nan 1')"},
        {head + "input 0 touch tap 0 1 1\nend 1 0000000000000000\n",
         "line 8: expected down, move or up, got 'tap' ('input 0 touch tap 0 1 1')"},
        {head + "input 0 focus off\nstore int \"a\" 1\nend 1 0000000000000000\n",
         "line 9: a store line after the inputs ('store int \"a\" 1')"},
        {head + "store int \"a\" 99999999999\n",
         "line 8: expected an int, got '99999999999' ('store int \"a\" 99999999999')"},
        {head + "store string \"a\" \"open\n",
         "line 8: a string has no closing quote ('store string \"a\" \"open')"},
        {head + "end 1 00000000000000zz\n",
         "line 8: expected a final state of 16 hex digits, got '00000000000000zz' ('end 1 "
         "00000000000000zz')"},
        {head + "end 1 0000000000000000\ninput 0 focus on\n",
         "line 9: there is more after the end line ('input 0 focus on')"},
        {head + "end 1 0000000000000000 extra\n",
         "line 8: unexpected 'extra' at its end ('end 1 0000000000000000 extra')"},
        {"fanus-replay 1\ngame \"1\"\ndata 0000000000000001\nseed 5\nstep 0\n",
         "line 5: the frame step must be above 0 and at most 1 s ('step 0')"},
    };
    for (const auto& [text, message] : cases) {
        // Fresh for each case, so no value or message carries over from the one before.
        Replay r;
        std::string error;
        EXPECT_FALSE(ReadReplay(text, r, error)) << text;
        EXPECT_EQ(error, message) << text;
    }
}

}  // namespace
}  // namespace engine
