/*
 * Checks events whose listeners are wired in scene data. The fixture loads a scene in which a
 * Relay raises events and Targets write the calls they receive into a list, so the tests can
 * compare arguments and order. Further tests mix in listeners added from code, destroy targets,
 * count heap allocations while raising, and load wrongly wired scenes for their error messages.
 */
#include "DataFixture.h"
#include "bench/CountingNew.h"
#include "engine/data/Instantiate.h"

using datatest::Relay;
using datatest::Target;

namespace {

class DesignerEventTest : public DataTest {
protected:
    // The events mix listeners without an "argument", which receive the raised value, with others
    // whose fixed argument replaces it.
    void SetUp() override {
        File("scenes/events.json", R"({"objects": [
  {"id": "t", "name": "T", "components": [{"type": "Target"}]},
  {"id": "u", "name": "U", "components": [{"type": "Target"}]},
  {"name": "Relay", "components": [{"type": "Relay",
    "onPlain": [{"target": {"ref": "t"}, "component": "Target", "method": "Hit"},
                {"target": {"ref": "u"}, "component": "Target", "method": "Count", "argument": 3}],
    "onInt": [{"target": {"ref": "t"}, "component": "Target", "method": "Count"},
              {"target": {"ref": "t"}, "component": "Target", "method": "Scale"},
              {"target": {"ref": "t"}, "component": "Target", "method": "Count", "argument": 9}],
    "onFloat": [{"target": {"ref": "t"}, "component": "Target", "method": "Scale"}],
    "onFlag": [{"target": {"ref": "t"}, "component": "Target", "method": "Toggle"},
               {"target": {"ref": "t"}, "component": "Target", "method": "Toggle", "argument": false}],
    "onVector": [{"target": {"ref": "t"}, "component": "Target", "method": "Aim"},
                 {"target": {"ref": "t"}, "component": "Target", "method": "Aim", "argument": [4, 5, 6]}],
    "onObject": [{"target": {"ref": "t"}, "component": "Target", "method": "Pick"},
                 {"target": {"ref": "t"}, "component": "Target", "method": "Pick", "argument": {"ref": "u"}}]
  }]}]})");
        // A fatal failure in SetUp keeps the test body from running, so no test meets the null
        // pointers below.
        ASSERT_TRUE(LoadOnly("scenes/events.json"));
        relay = e.Find("Relay")->GetComponent<Relay>();
        t = e.Find("T")->GetComponent<Target>();
        u = e.Find("U")->GetComponent<Target>();
    }
    // The engine owns these components; the pointers must not be used once their objects are
    // destroyed.
    Relay* relay = nullptr;
    Target* t = nullptr;
    Target* u = nullptr;
};

TEST_F(DesignerEventTest, WiredListenersGetFixedOrRaisedArguments) {
    // onPlain raises no value, so u's Count can get its 3 only from the data.
    relay->onPlain.Invoke();
    // One raised int serves three listeners: Count gets 2, Scale gets it converted to the float
    // 2.0, and the last Count gets its fixed 9.
    relay->onInt.Invoke(2);
    relay->onFloat.Invoke(0.5f);
    relay->onFlag.Invoke(true);
    relay->onVector.Invoke({1, 2, 3});
    // Raised and fixed argument are both U here, hence "Pick U" twice.
    relay->onObject.Invoke(&u->sceneObject());
    EXPECT_EQ(t->calls, (std::vector<std::string>{"Hit", "Count 2", "Scale 2.000000", "Count 9",
                                                  "Scale 0.500000", "Toggle on", "Toggle off",
                                                  "Aim 1,2", "Aim 4,5", "Pick U", "Pick U"}));
    EXPECT_EQ(u->calls, (std::vector<std::string>{"Count 3"}));
}

TEST_F(DesignerEventTest, CodeListenersFollowInOrderAndGoneTargetsAreSkipped) {
    std::vector<std::string> order;
    relay->onInt.AddListener([&](int v) { order.push_back("first " + std::to_string(v)); });
    uint64_t second =
        relay->onInt.AddListener([&](int v) { order.push_back("second " + std::to_string(v)); });
    // Bound to an object rather than to a bare function, so the event can tell when its target is
    // gone.
    relay->onInt.AddListener(u, &Target::Count);
    relay->onInt.RemoveListener(second);
    // The wired listeners of onInt all point at T, so from here on just the ones added in code can
    // answer. T's component must not be touched any more.
    e.DestroyImmediate(t->sceneObject());
    relay->onInt.Invoke(1);
    EXPECT_EQ(order, (std::vector<std::string>{"first 1"}));
    // Has to be read before the next line destroys U together with its list of calls.
    EXPECT_EQ(u->calls, (std::vector<std::string>{"Count 1"}));
    e.DestroyImmediate(u->sceneObject());
    // With both targets gone the plain function still runs, and skipping the others is silent: no
    // error is logged.
    relay->onInt.Invoke(2);
    EXPECT_EQ(order, (std::vector<std::string>{"first 1", "first 2"}));
    EXPECT_TRUE(Errors().empty());
}

// Raising an event with wired listeners takes nothing from the heap, on the loaded object and on
// a copy whose listeners were re-pointed at the copy's own targets; a list changed in code is
// raised as it now is.
TEST_F(DataTest, RaisingWiredListenersAllocatesNothing) {
    // T is a child of Relay, so copying Relay copies the target too. Were T outside, the copy
    // would rightly keep pointing at the original.
    File("scenes/tally.json", R"({"objects": [
  {"id": "relay", "name": "Relay", "components": [{"type": "Relay",
    "onPlain": [{"target": {"ref": "t"}, "component": "Target", "method": "Tally"},
                {"target": {"ref": "t"}, "component": "Target", "method": "Tally"}]}],
   "children": [{"id": "t", "name": "T", "components": [{"type": "Target"}]}]}]})");
    ASSERT_TRUE(LoadOnly("scenes/tally.json"));
    auto* relay = e.Find("Relay")->GetComponent<Relay>();
    auto* copy = engine::Instantiate(*relay);
    ASSERT_NE(copy, nullptr);
    auto* t = e.Find("T")->GetComponent<Target>();
    auto* copyTarget = copy->sceneObject().GetComponentInChildren<Target>();
    // Both targets are named T by now, so this also makes sure that the lookup by name found the
    // original and not the copy.
    ASSERT_NE(copyTarget, t);

    // Taken after loading, copying and lookups, which may allocate. There is no warm-up call, so
    // the first raise has to be free of allocations as well.
    const size_t before = bench::gAllocations;
    for (int i = 0; i < 3; ++i) {
        relay->onPlain.Invoke();
        copy->onPlain.Invoke();
    }
    EXPECT_EQ(bench::gAllocations - before, 0u);
    // Three rounds with two listeners make 6 for each target. A copy still wired to the original
    // would show 12 here and 0 on its own.
    EXPECT_EQ(t->hits, 6);
    EXPECT_EQ(copyTarget->hits, 6);

    // The list is changed directly, without telling the event. One listener is left, so the count
    // goes from 6 to 7; raising from an outdated list would give 8.
    relay->onPlain.persistent.pop_back();
    relay->onPlain.Invoke();
    EXPECT_EQ(t->hits, 7);
}

TEST_F(DesignerEventTest, WiringProblemsAreReported) {
    // One listener wired to one event of a Relay, with the message it must cause. An int may feed
    // a float method, as Scale shows above, but not a 3-vector one, and a component type that
    // exists but is absent from the object gets another message than an unknown one.
    struct Case {
        const char* event;
        const char* listener;
        const char* error;
    } cases[] = {
        {"onPlain", R"({"target": {"ref": "t"}, "component": "Target", "method": "Count"})",
         "Target.Count takes an int but the event raises no argument; give an \"argument\""},
        {"onPlain",
         R"({"target": {"ref": "t"}, "component": "Target", "method": "Hit", "argument": 1})",
         "Target.Hit takes no argument"},
        {"onInt", R"({"target": {"ref": "t"}, "component": "Target", "method": "Aim"})",
         "Target.Aim takes a 3-vector but the event raises an int; give an \"argument\""},
        {"onInt",
         R"({"target": {"ref": "t"}, "component": "Target", "method": "Count", "argument": "x"})",
         "expected an integer, got a string"},
        {"onPlain", R"({"target": {"ref": "t"}, "component": "Relay", "method": "Hit"})",
         "object 'T' has no Relay component"},
        {"onPlain", R"({"target": {"ref": "t"}, "component": "Ghost", "method": "Hit"})",
         "unknown component type 'Ghost'"},
        {"onPlain", R"({"component": "Target", "method": "Hit"})", "listener has no \"target\""},
        {"onPlain",
         R"({"target": {"ref": "t"}, "component": "Target", "method": "Hit", "when": 1})",
         "unknown listener key 'when' (expected target, component, method, argument)"},
    };
    for (const Case& c : cases) {
        // Each case writes a new text to the same path, so results kept from the case before must
        // go.
        db().ClearCache();
        File("scenes/bad.json",
             std::string(
                 R"({"objects": [{"id": "t", "name": "T", "components": [{"type": "Target"}]},
            {"components": [{"type": "Relay", ")") +
                 c.event + "\": [" + c.listener + "]}]}]}");
        std::vector<engine::DataError> errors;
        EXPECT_FALSE(LoadOnly("scenes/bad.json", &errors)) << c.listener;
        // One mistake must give one message, with no follow-up errors. Fatal, because errors[0] is
        // read next.
        ASSERT_EQ(errors.size(), 1u) << c.listener;
        // Compares the message without its place, so these cases don't depend on columns.
        EXPECT_EQ(errors[0].message, c.error);
    }
}

}  // namespace
