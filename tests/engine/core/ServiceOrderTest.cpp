// Services run in every phase in the order they state, not in the order they were made.
#include <gtest/gtest.h>

#include "tests/engine/core/Probe.h"

using namespace enginetest;

namespace {

// Static because the engine makes the recorders itself, leaving no place to hand them a journal.
// While the pointer is null, calls go unrecorded.
struct Calls {
    static inline std::vector<std::string>* journal = nullptr;
    static void Add(const char* who, const char* what) {
        if (journal) journal->push_back(std::string(who) + "." + what);
    }
};

// Each Order makes a separate class, with its own static name and its own identity for GetService.
// The name is read at the time of a call, so it must be set before the first frame runs.
template <engine::ServiceOrder Order>
class Recorder : public engine::Service {
public:
    static inline const char* name = "";
    explicit Recorder(engine::Engine& e) : Service(e, Order) {}
    void OnInput() override { Calls::Add(name, "OnInput"); }
    void OnLateTick() override { Calls::Add(name, "OnLateTick"); }
    void OnObjectDestroyed(engine::SceneObject&) override { Calls::Add(name, "OnObjectDestroyed"); }
};
using Drawer = Recorder<engine::ServiceOrder::Window>;
using Mover = Recorder<engine::ServiceOrder::Tweens>;
using Reader = Recorder<engine::ServiceOrder::Keys>;

// Makes the reader while the services are being called.
class Maker : public engine::Service {
public:
    explicit Maker(engine::Engine& e) : Service(e, engine::ServiceOrder::Physics) {}
    void OnInput() override {
        Calls::Add("maker", "OnInput");
        // Makes Reader on the first call and finds the same one later: the second frame records a
        // single "reader.OnInput".
        engine().GetService<Reader>();
    }
};

TEST(ServiceOrder, PhasesCallServicesByTheirOrderWhateverTheyWereMadeIn) {
    TestEngine t;
    std::vector<std::string> journal;
    Calls::journal = &journal;
    Drawer::name = "drawer";
    Mover::name = "mover";
    Reader::name = "reader";
    // Made as drawer, maker, mover, yet expected as maker, mover, drawer, so creation order cannot
    // pass by chance.
    t.engine.GetService<Drawer>();
    t.engine.GetService<Maker>();
    t.engine.GetService<Mover>();
    t.Frames(1);
    // The reader, made during the input phase, takes its place from the next phase on.
    EXPECT_EQ(journal, (std::vector<std::string>{"maker.OnInput", "mover.OnInput", "drawer.OnInput",
                                                 "reader.OnLateTick", "mover.OnLateTick",
                                                 "drawer.OnLateTick"}));

    journal.clear();
    // Destruction is reported at once, so its three entries come before the next frame's input
    // phase.
    t.engine.DestroyImmediate(t.engine.CreateObject("gone"));
    t.Frames(1);
    // journal is declared after t and dies first. Without this reset, a callback while the engine
    // is torn down would write into a dead vector.
    Calls::journal = nullptr;
    EXPECT_EQ(journal,
              (std::vector<std::string>{
                  "reader.OnObjectDestroyed", "mover.OnObjectDestroyed", "drawer.OnObjectDestroyed",
                  "reader.OnInput", "maker.OnInput", "mover.OnInput", "drawer.OnInput",
                  "reader.OnLateTick", "mover.OnLateTick", "drawer.OnLateTick"}));
}

}  // namespace
