#pragma once
// A component that records its lifecycle calls into a shared journal.
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace enginetest {

struct Journal {
    std::vector<std::string> lines;
    void Add(const std::string& who, const char* what) { lines.push_back(who + "." + what); }
};

class Probe : public engine::Component {
public:
    Journal* journal = nullptr;
    std::string id;
    void OnCreate() override { Note("OnCreate"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* what) {
        if (journal) journal->Add(id, what);
    }
};

// Adds a probe whose creation calls are recorded too (they run inside AddComponent).
inline Probe& AddProbe(engine::SceneObject& obj, Journal& j, const std::string& id) {
    engine::Engine::CreationBatch batch(obj.engine());
    Probe& p = obj.AddComponent<Probe>();
    p.journal = &j;
    p.id = id;
    return p;
}

// A quiet engine whose log lines are kept for assertions.
struct TestEngine {
    Journal journal;  // outlives the engine, whose teardown still reports
    engine::Engine engine{engine::EngineOptions{.consoleLog = false}};
    engine::RecordingSink& log = engine.log.AddSink<engine::RecordingSink>();
    void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine.Step(dt);
    }
};

}  // namespace enginetest
