// The operator gate: copies, removals and thinning of the tagged objects that pass it.
#include <gtest/gtest.h>

#include <algorithm>

#include "ToolkitWorld.h"
#include "engine/text/Text3D.h"
#include "template/helper/OperatorGate.h"
#include "template/ui/TextController.h"

namespace toolkittest {
namespace {

using TamselTemplate::Helper::OperatorGate;
using Ops = OperatorGate::Operations;

struct GateTest : ToolkitWorld {
    engine::SceneObject* pivot = nullptr;

    OperatorGate& Gate(Ops op, int value, Vec3 at = {0, 0, 0}) {
        engine::Engine::CreationBatch batch(engine);
        auto& obj = Object("Gate", at);
        obj.AddComponent<engine::BoxCollider>().isTrigger = true;
        auto& gate = obj.AddComponent<OperatorGate>();
        gate.operator_ = op;
        gate.value = value;
        gate.Tag = "Money";
        pivot = &Object("Pivot", {50, 50, 50});
        // The pivot's right and up axes span the copies' plane: here world z and world y.
        pivot->transform().SetRotation(engine::math::Euler(0, -90, 0));
        gate.spawnPivot = &pivot->transform();
        return gate;
    }
    engine::SceneObject& Tagged(const std::string& name, const char* tag = "Money") {
        auto& o = Object(name, {0, 0, -5});
        o.SetTag(tag);
        Mover(o);
        return o;
    }
    void Enter(OperatorGate& gate, engine::SceneObject& o) {
        gate.OnTriggerEnter(*o.GetComponent<engine::Collider>());
    }
    int Live(const std::string& name) const {
        int n = 0;
        for (auto* o : engine.AllObjects()) n += o->name == name && !o->pendingDestroy();
        return n;
    }
};

TEST_F(GateTest, SignShowsTheOperationAndValue) {
    struct Case {
        Ops op;
        int value;
        const char* text;
    };
    for (const Case& c : {Case{Ops::Multiply, 3, "[x3]"}, Case{Ops::Subtraction, 2, "[-2]"},
                          Case{Ops::Division, 4, "[/4]"}}) {
        auto& sign = Object("Sign");
        sign.AddComponent<engine::Text3D>();
        auto& text = sign.AddComponent<TamselTemplate::UI::TextController>();
        text.prefix = "[";
        text.suffix = "]";
        OperatorGate& gate = Gate(c.op, c.value);
        gate.textController = &sign.transform();  // any component of the sign's object
        Frames(1);
        EXPECT_EQ(sign.GetComponent<engine::Text3D>()->text, c.text);
    }
}

// A coin crossing an x3 gate through the physics world: two copies, 0.2 s apart, each 0.5 to 1
// from the gate in the pivot's plane; the copies never set the gate off again.
TEST_F(GateTest, TimesThreeMakesTwoCopiesSpacedByTheDelay) {
    OperatorGate& gate = Gate(Ops::Multiply, 3, {0, 0, 0});
    auto& coin = Tagged("Coin");
    Frames(1);
    coin.transform().SetPosition({0, 0, 0});  // into the gate
    std::vector<double> madeAt;
    for (int f = 0; f < 60; ++f) {
        const int before = Live("Coin");
        Frames(1, 0.02);
        if (Live("Coin") > before) madeAt.push_back(engine.time.time);
    }
    ASSERT_EQ(madeAt.size(), 2u);
    EXPECT_GE(madeAt[1] - madeAt[0], 0.2 - 1e-6);
    EXPECT_LE(madeAt[1] - madeAt[0], 0.24 + 1e-6);  // the delay, then the next frame or two
    EXPECT_EQ(Live("Coin"), 3);
    for (auto* o : engine.AllObjects()) {
        if (o->name != "Coin" || o == &coin) continue;
        const Vec3 p = o->transform().position();
        EXPECT_NEAR(p.x, 0.0f, 1e-4f) << "off the pivot's plane";
        const float d = engine::math::Magnitude(p);
        EXPECT_GE(d, 0.5f - 1e-4f);
        EXPECT_LE(d, 1.0f + 1e-4f);
        EXPECT_EQ(o->tag(), "Money");
    }
    EXPECT_EQ(gate.queuedCopies(), 0u);
    EXPECT_EQ(gate.ignoredObjects().size(), 3u);  // the coin and its two copies
}

TEST_F(GateTest, AnObjectIsCountedOnceAndOtherTagsPass) {
    OperatorGate& gate = Gate(Ops::Multiply, 4);
    auto& coin = Tagged("Coin");
    auto& stone = Tagged("Stone", "Obstacle");
    Frames(1);
    Enter(gate, coin);
    Enter(gate, coin);
    Enter(gate, stone);
    EXPECT_EQ(gate.queuedCopies(), 3u);
    Frames(60);
    EXPECT_EQ(Live("Coin"), 4);
    EXPECT_EQ(Live("Stone"), 1);
    // Copies pass back through without being multiplied again.
    for (auto* o : engine.AllObjects())
        if (o->name == "Coin") Enter(gate, *o);
    EXPECT_EQ(gate.queuedCopies(), 0u);
}

// A gate placed in a level leaves its copies in that level: they go when the level goes, and a
// gate at the scene's root leaves them there.
TEST_F(GateTest, CopiesGoWithTheGatesParent) {
    auto& level = Object("Level");
    OperatorGate& gate = Gate(Ops::Multiply, 3, {0, 0, 4});
    gate.transform().SetParent(&level.transform(), true);
    auto& coin = Tagged("Coin");
    Frames(1);
    Enter(gate, coin);
    Frames(30);
    ASSERT_EQ(Live("Coin"), 3);
    for (auto* o : engine.AllObjects()) {
        if (o->name != "Coin" || o == &coin) continue;
        EXPECT_EQ(o->transform().parent(), &level.transform());
        const Vec3 p = o->transform().position();
        EXPECT_GE(engine::math::Magnitude(p - Vec3(0, 0, 4)), 0.5f - 1e-4f)
            << "placed in the world";
    }
    engine.DestroyImmediate(level);
    EXPECT_EQ(Live("Coin"), 1) << "only the coin that passed is left";

    OperatorGate& rootGate = Gate(Ops::Multiply, 2);
    auto& other = Tagged("Other");
    Frames(1);
    Enter(rootGate, other);
    Frames(30);
    for (auto* o : engine.AllObjects()) {
        if (o->name != "Other" || o == &other) continue;
        EXPECT_EQ(o->transform().parent(), nullptr);
    }
    EXPECT_EQ(Live("Other"), 2);
}

TEST_F(GateTest, SubtractionAndDivisionRemoveTheirShare) {
    struct Case {
        Ops op;
        int value;
        std::vector<bool> survives;  // of the 1st, 2nd ... object over the gate
    };
    const Case cases[] = {
        {Ops::Subtraction, 2, {false, false, true, true, true}},
        {Ops::Division, 2, {false, true, false, true, false, true}},
        {Ops::Division, 3, {false, false, true, false, false, true}},
        {Ops::Division, 1, {true, true, true}},
        {Ops::Division, 0, {false, false, false}},
        {Ops::Subtraction, 0, {true, true}},
    };
    for (const Case& c : cases) {
        OperatorGate& gate = Gate(c.op, c.value);
        std::vector<engine::Ref<engine::SceneObject>> objs;
        for (size_t i = 0; i < c.survives.size(); ++i) objs.emplace_back(&Tagged("Coin"));
        Frames(1);
        for (auto& o : objs) Enter(gate, *o);
        Frames(1);
        for (size_t i = 0; i < objs.size(); ++i)
            EXPECT_EQ(static_cast<bool>(objs[i]), c.survives[i])
                << "operation " << int(c.op) << " value " << c.value << " object " << i + 1;
        for (auto& o : objs)
            if (o) engine.DestroyImmediate(*o);
    }
}

// Copies are made from the object itself: one destroyed before its turn leaves its entries
// unused, and the queue goes on with the next object at once.
TEST_F(GateTest, DestroyedObjectsAreSkippedInTheQueue) {
    OperatorGate& gate = Gate(Ops::Multiply, 3);
    auto& gone = Tagged("Gone");
    auto& kept = Tagged("Kept");
    Frames(1);
    Enter(gate, gone);
    Enter(gate, kept);
    engine.DestroyImmediate(gone);
    Frames(1);
    EXPECT_EQ(Live("Kept"), 2);
    Frames(30);
    EXPECT_EQ(Live("Kept"), 3);
    EXPECT_EQ(Live("Gone"), 0);
    EXPECT_EQ(gate.queuedCopies(), 0u);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(GateTest, NoPivotLogsOncePerQueuedCopy) {
    OperatorGate& gate = Gate(Ops::Multiply, 3);
    gate.spawnPivot.Reset();
    auto& coin = Tagged("Coin");
    Frames(1);
    Enter(gate, coin);
    Frames(60);
    EXPECT_EQ(Live("Coin"), 1);
    EXPECT_EQ(Errors("There is no spawn pivot assigned for reference."), 2);
}

}  // namespace
}  // namespace toolkittest
