// A small headless scene that shows the engine core at work until the game scene exists.
#include <cstdio>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "engine/core/Engine.h"

namespace fanus::app {
namespace {

// Moves along world z by speed times the frame's time, so the distance does not depend on the step
// length: at speed 4, one second covers about 4 units.
class Runner : public engine::Component {
public:
    float speed = 4.0f;
    void Start() override {
        engine::Log::Info("runner '{}' starts at z = {:.1f}", name(), transform().position().z);
    }
    void Update() override {
        transform().Translate({0, 0, speed * engine::Time::deltaTime()}, engine::Space::World);
    }
};

class Announcer : public engine::Component {
public:
    // RunDemo sets this before the first Step; the routine first reads it after its one-second
    // wait.
    engine::Ref<engine::Transform> target;
    void Start() override { StartRoutine(Announce()); }
    engine::Routine Announce() {
        for (int i = 1; i <= 3; ++i) {
            co_await engine::Seconds(1.0f);
            engine::Log::Info("t = {:.2f} s: runner at z = {:.2f}", engine::Time::time(),
                              target->position().z);
        }
        engine::Log::Info("announcer done; destroying the runner");
        engine().Destroy(target->sceneObject());
    }
};

}  // namespace

int RunDemo(float seconds) {
    engine::Engine e;
    auto& runner = e.CreateObject("Runner");
    runner.AddComponent<Runner>();
    auto& announcer = e.CreateObject("Announcer");
    announcer.AddComponent<Announcer>().target = &runner.transform();
    // A Ref and not a pointer, because the announcer destroys the runner during the loop; a run
    // too short for its three waits ends with the runner still there.
    engine::Ref<engine::SceneObject> runnerRef = &runner;
    const double dt = 1.0 / 60.0;
    // The cast drops a partial frame: 0.99 s gives 59.4, so 59 frames.
    int frames = static_cast<int>(seconds / dt);
    for (int i = 0; i < frames; ++i) e.Step(dt);
    std::printf("demo: %d frames, %.2f s of game time, runner %s\n", frames, engine::Time::time(),
                runnerRef ? "still running" : "destroyed");
    return 0;
}

}  // namespace fanus::app
