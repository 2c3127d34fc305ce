/*
 * Feeds hand-made SDL events to the SDL input backend and checks the touches and key states that
 * result. Handle tells whether it used an event; touches collect until Poll fetches them, while
 * keys go to KeyInput and show after the next engine step. The tests share one window made by a
 * global environment, but each has its own Engine and SdlInput. Positions come out with y pointing
 * up, so in the 960-pixel-high window a row y becomes 959 - y.
 */
#include "engine/input/sdl/SdlInput.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/KeyInput.h"

namespace engine {
namespace {

// One hidden window of SDL's offscreen driver for the program (no display needed), to measure
// coordinates against; closed before exit.
class WindowEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // SDL picks its video driver during initialisation, so the hint has to be set first.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        // Returns with window still null; the fixture's SetUp then fails each test with SDL's
        // error text.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        window = SDL_CreateWindow("input test", 0, 0, 540, 960, SDL_WINDOW_HIDDEN);
    }
    void TearDown() override {
        // The window goes before the video subsystem it belongs to.
        if (window != nullptr) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SDL_Window* window = nullptr;
};
// googletest takes ownership of the environment and deletes it, so gWindows must not be deleted by
// hand. Registration happens during static initialisation, ahead of the test run.
WindowEnvironment* gWindows =
    static_cast<WindowEnvironment*>(::testing::AddGlobalTestEnvironment(new WindowEnvironment));

// The SDL input backend, fed with the events SDL would deliver to a 540x960 window.
class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(gWindows->window, nullptr) << SDL_GetError();
        input = std::make_unique<SdlInput>(e, gWindows->window);
    }
    // SDL_Event is a union, so the fields are written through the member that fits the type. The
    // button is ignored for motion.
    static SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event ev{};
        ev.type = type;
        if (type == SDL_MOUSEMOTION) {
            ev.motion.x = x;
            ev.motion.y = y;
        } else {
            ev.button.button = button;
            ev.button.x = x;
            ev.button.y = y;
        }
        return ev;
    }
    // SDL gives finger positions as fractions of the window from 0 to 1, not as pixels.
    static SDL_Event Touch(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event ev{};
        ev.type = type;
        ev.tfinger.fingerId = id;
        ev.tfinger.x = x;
        ev.tfinger.y = y;
        return ev;
    }
    // By default a first press; a nonzero repeat marks the repeats SDL sends while a key is held.
    static SDL_Event Key(SDL_Keycode key, Uint8 repeat = 0, Uint32 type = SDL_KEYDOWN) {
        SDL_Event ev{};
        ev.type = type;
        ev.key.keysym.sym = key;
        ev.key.repeat = repeat;
        return ev;
    }
    // Fetching also empties the backend's queue, so a second call straight after returns nothing.
    std::vector<TouchEvent> Poll() {
        std::vector<TouchEvent> out;
        input->Poll(out);
        return out;
    }

    // Declared before input, so it is destroyed after the backend that was built on it.
    Engine e{EngineOptions{.consoleLog = false}};
    std::unique_ptr<SdlInput> input;
};

TEST_F(SdlInputTest, LeftMouseButtonIsFingerZeroWithYUp) {
    EXPECT_FALSE(input->Handle(Mouse(SDL_MOUSEMOTION, 5, 5)));  // hovering is no touch
    EXPECT_FALSE(input->Handle(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT)));
    EXPECT_TRUE(input->Handle(Mouse(SDL_MOUSEBUTTONDOWN, 100, 0)));
    EXPECT_TRUE(input->Handle(Mouse(SDL_MOUSEMOTION, 120, 959)));
    EXPECT_TRUE(input->Handle(Mouse(SDL_MOUSEBUTTONUP, 130, 480)));
    // No button is held any more, so this second release is refused and adds no event.
    EXPECT_FALSE(input->Handle(Mouse(SDL_MOUSEBUTTONUP, 130, 480)));
    const auto events = Poll();
    ASSERT_EQ(events.size(), 3u);
    const TouchEvent::Kind kinds[] = {TouchEvent::Kind::Down, TouchEvent::Kind::Move,
                                      TouchEvent::Kind::Up};
    // The rows 0, 959 and 480 flip to 959, 0 and 479.
    const Vec2 at[] = {{100, 959}, {120, 0}, {130, 479}};
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].kind, kinds[i]) << i;
        EXPECT_EQ(events[i].id, 0) << i;
        EXPECT_FLOAT_EQ(events[i].position.x, at[i].x) << i;
        EXPECT_FLOAT_EQ(events[i].position.y, at[i].y) << i;
    }
    EXPECT_TRUE(Poll().empty());
}

// The mouse has index 0, finger 77 gets 1 and finger 12 gets 2. Lifting 77 frees 1, which finger 5
// then takes although 2 is still in use.
TEST_F(SdlInputTest, TouchFingersTakeTheLowestFreeIndex) {
    input->Handle(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10));  // the mouse holds finger 0
    input->Handle(Touch(SDL_FINGERDOWN, 77, 0.5f, 0.25f));
    input->Handle(Touch(SDL_FINGERDOWN, 12, 0.1f, 0.1f));
    input->Handle(Touch(SDL_FINGERUP, 77, 0.5f, 0.25f));
    input->Handle(Touch(SDL_FINGERDOWN, 5, 0.2f, 0.2f));  // takes the index 77 left
    EXPECT_FALSE(input->Handle(Touch(SDL_FINGERMOTION, 999, 0.3f, 0.3f)));  // never went down
    const auto events = Poll();
    // The motion of the unknown finger adds nothing. Stopping on a wrong count also protects the
    // indexing below.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[1].id, 1);
    // 0.5 of 540 is 270, and 0.25 of 960 is 240 from the top, which flips to 719.
    EXPECT_FLOAT_EQ(events[1].position.x, 270.0f);
    EXPECT_FLOAT_EQ(events[1].position.y, 959.0f - 240.0f);
    EXPECT_EQ(events[2].id, 2);
    EXPECT_EQ(events[3].kind, TouchEvent::Kind::Up);
    EXPECT_EQ(events[3].id, 1);
    EXPECT_EQ(events[4].id, 1);
}

TEST_F(SdlInputTest, AMouseTouchIsLiftedWhenTheWindowLosesTheFocus) {
    input->Handle(Touch(SDL_FINGERDOWN, 3, 0.5f, 0.5f));  // holds finger 0
    input->Handle(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    input->Handle(Mouse(SDL_MOUSEMOTION, 30, 40));
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    EXPECT_TRUE(input->Handle(focus));
    EXPECT_FALSE(input->Handle(focus));  // nothing left to lift
    // The touch was already lifted by the focus loss, so the late release must not produce a
    // second Up.
    EXPECT_FALSE(input->Handle(Mouse(SDL_MOUSEBUTTONUP, 30, 40)));
    const auto events = Poll();
    // Finger down, mouse down, mouse move and the lift. The real finger gets no Up, since the
    // focus loss lifts just the mouse's touch.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1].id, 1);  // the mouse takes the next free index
    EXPECT_EQ(events[3].kind, TouchEvent::Kind::Up);
    EXPECT_EQ(events[3].id, 1);
    // The focus event has no position, so the lift uses the last one the mouse had: {30, 40}
    // becomes {30, 919}.
    EXPECT_FLOAT_EQ(events[3].position.x, 30.0f);
    EXPECT_FLOAT_EQ(events[3].position.y, 919.0f);
}

TEST_F(SdlInputTest, KeysReachTheKeyInputAndRepeatsAreLeftOut) {
    KeyInput& keys = e.GetService<KeyInput>();
    EXPECT_TRUE(input->Handle(Key(SDLK_ESCAPE)));
    EXPECT_FALSE(input->Handle(Key(SDLK_ESCAPE, 1)));  // the key held down repeats
    EXPECT_TRUE(input->Handle(Key(SDLK_F12)));
    EXPECT_FALSE(input->Handle(Key(SDLK_KP_PLUS)));  // a key the engine has no code for
    // The presses show in GetKeyDown and GetKey once a step has taken them in.
    e.Step(1.0 / 60.0);
    EXPECT_TRUE(keys.GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(keys.GetKey(KeyCode::F12));
    EXPECT_TRUE(input->Handle(Key(SDLK_ESCAPE, 0, SDL_KEYUP)));
    e.Step(1.0 / 60.0);
    EXPECT_FALSE(keys.GetKeyDown(KeyCode::Escape));  // went down one frame only
    EXPECT_TRUE(keys.GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(keys.GetKey(KeyCode::Escape));
    // No release was sent for F12, so it still counts as held.
    EXPECT_TRUE(keys.GetKey(KeyCode::F12));
    EXPECT_TRUE(Poll().empty());  // keys are no touches
}

}  // namespace
}  // namespace engine
