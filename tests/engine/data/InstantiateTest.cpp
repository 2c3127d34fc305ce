/*
 * Builds copies of object trees, from template files and from live objects, and checks where their
 * references, overrides and listeners end up. The fixture registers a table template and a door
 * that nests it twice; tests load these, instantiate them and compare pointers between copy and
 * source. The recurring rule is that a reference to something inside the copied tree moves to the
 * copy, while one to something outside keeps its target. Wiring comes before the creation calls,
 * and `Start` waits until the engine is stepped.
 */
#include "DataFixture.h"
#include "engine/data/Instantiate.h"

using datatest::Probe;
using datatest::Target;

namespace {

class InstantiateTest : public DataTest {
protected:
    void SetUp() override {
        // A table whose probe points at its own label, and a door that nests two tables.
        File("templates/table.json", R"({"name": "Table", "components": [
            {"type": "Probe", "other": {"ref": "label"}, "speed": 2}],
          "children": [{"id": "label", "name": "Label", "components": [{"type": "Target", "hits": 1}]}]})");
        File("templates/door.json",
             R"({"name": "Door", "components": [{"type": "Probe", "other": {"ref": "left"}}],
          "children": [
            {"id": "left", "template": "templates/table.json", "name": "Left",
             "set": {"Probe": {"speed": 5}, "Label/Target": {"hits": 7}}},
            {"template": "templates/table.json", "transform": {"position": [3, 0, 0]}}]})");
    }
};

TEST_F(InstantiateTest, TemplateCopiesPointInsideThemselves) {
    engine::Template table = engine::Template::Load("templates/table.json");
    ASSERT_TRUE(table);
    engine::SceneObject* a = engine::Instantiate(table);
    engine::SceneObject* b = engine::Instantiate(table);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    auto* pa = a->GetComponent<Probe>();
    auto* pb = b->GetComponent<Probe>();
    // Both copies come from one loaded template. Comparing each against its own Label catches
    // references that were resolved once and then shared.
    EXPECT_EQ(pa->other.Get(), &a->transform().Find("Label")->sceneObject());
    EXPECT_EQ(pb->other.Get(), &b->transform().Find("Label")->sceneObject());
    EXPECT_EQ(pa->speed, 2);
    // Creation calls ran once the copy was wired; Start waits for the first frame.
    EXPECT_EQ(pa->creates, 1);
    // Records whether `other` was already set when the creation call ran, so it fails if that call
    // is made before references are resolved.
    EXPECT_TRUE(pa->otherSetOnCreate);
    EXPECT_EQ(pa->starts, 0);
    // One step is enough to reach the first frame, and `creates` and `starts` are counted apart to
    // show the two moments.
    e.Step(0.016);
    EXPECT_EQ(pa->starts, 1);
}

TEST_F(InstantiateTest, NestedTemplatesTakeOverridesByChildPathAndType) {
    engine::SceneObject* door = engine::Instantiate(engine::Template::Load("templates/door.json"));
    ASSERT_NE(door, nullptr);
    ASSERT_EQ(door->transform().childCount(), 2);
    engine::SceneObject& left = door->transform().GetChild(0)->sceneObject();
    engine::SceneObject& right = door->transform().GetChild(1)->sceneObject();
    // The name given beside the template path replaces the template's own; the other table gives
    // none and remains `Table`.
    EXPECT_EQ(left.name, "Left");
    EXPECT_EQ(right.name, "Table");
    EXPECT_EQ(right.transform().localPosition(), engine::Vec3(3, 0, 0));
    // Speed 5 and hits 7 come from the left entry's `set`, against 2 and 1 in the table file. The
    // right copy keeping 2 and 1 proves that overrides do not leak into the shared template.
    EXPECT_EQ(left.GetComponent<Probe>()->speed, 5);
    EXPECT_EQ(right.GetComponent<Probe>()->speed, 2);
    EXPECT_EQ(left.GetComponentInChildren<Target>()->hits, 7);
    EXPECT_EQ(right.GetComponentInChildren<Target>()->hits, 1);
    // Each nested copy resolves its own ids; the door's id names the left table.
    EXPECT_EQ(door->GetComponent<Probe>()->other.Get(), &left);
    EXPECT_EQ(right.GetComponent<Probe>()->other.Get(),
              &right.transform().GetChild(0)->sceneObject());
    // The compiled door knows how many objects a copy builds (door, two tables, two labels).
    EXPECT_EQ(engine::Template::Load("templates/table.json").asset()->objectCount, 2u);
    // Nested copies count in full: 1 door + 2 * 2 table objects = 5.
    EXPECT_EQ(engine::Template::Load("templates/door.json").asset()->objectCount, 5u);
}

// A stand-in takes a template's place wherever it is named, its overrides included; one that names
// the template it stands in for is a cycle, not an endless nesting.
TEST_F(InstantiateTest, AStandInIsMadeWhereverItsTemplateIsNamed) {
    File("templates/bench.json", R"({"name": "Bench", "components": [{"type": "Probe"}],
          "children": [{"name": "Label", "components": [{"type": "Target", "hits": 3}]}]})");
    // The bench has a `Probe` on its root and a `Label` child with a `Target`, the same paths the
    // door's `set` uses, so those overrides still find their components.
    db().SetStandIn("templates/table.json", "templates/bench.json");
    engine::SceneObject* door = engine::Instantiate(engine::Template::Load("templates/door.json"));
    ASSERT_NE(door, nullptr);
    engine::SceneObject& left = door->transform().GetChild(0)->sceneObject();
    EXPECT_EQ(left.name, "Left");
    EXPECT_EQ(door->transform().GetChild(1)->sceneObject().name, "Bench");
    EXPECT_EQ(left.GetComponent<Probe>()->speed, 5);
    // The bench file says 3, so 7 can only have come from the door's override.
    EXPECT_EQ(left.GetComponentInChildren<Target>()->hits, 7);

    // The door names the table, which now stands for the door again. Loading the table path
    // therefore starts at the door and meets it once more, which is the chain shown in the
    // message.
    db().SetStandIn("templates/table.json", "templates/door.json");
    std::vector<engine::DataError> errors;
    EXPECT_FALSE(db().LoadTemplate("templates/table.json", errors));
    ASSERT_FALSE(errors.empty());
    // 5:26 is where the template path of the door's second child opens, counting the indentation
    // inside the raw string. Reformatting the door text in `SetUp` changes this expectation.
    EXPECT_EQ(errors.back().ToString(),
              "templates/door.json:5:26: template 'templates/door.json' instantiates itself: "
              "templates/door.json -> templates/door.json");

    db().SetStandIn("templates/table.json", "");
    // Getting `Table` again shows that neither the bench nor the failed load of the door stays
    // attached to this path.
    EXPECT_EQ(engine::Instantiate(engine::Template::Load("templates/table.json"))->name, "Table");
}

// A nested template's ids are its own; a path after an id reaches inside it.
TEST_F(InstantiateTest, ReferencesReachIntoNestedTemplatesByChildPath) {
    File("templates/gate.json", R"({"name": "Gate", "components": [
        {"type": "Probe", "other": {"ref": "left/Label"}}],
      "children": [{"id": "left", "template": "templates/table.json"}]})");
    engine::SceneObject* gate = engine::Instantiate(engine::Template::Load("templates/gate.json"));
    ASSERT_NE(gate, nullptr);
    // The reference starts from the id `left` and goes on by child name, while `Find` goes by
    // names alone. The nested root has no name of its own in the gate, so there it is called
    // `Table`.
    EXPECT_EQ(gate->GetComponent<Probe>()->other.Get(),
              &gate->transform().Find("Table/Label")->sceneObject());

    File("templates/bad_gate.json", R"({"name": "Gate", "components": [
        {"type": "Probe", "other": {"ref": "left/Lable"}}],
      "children": [{"id": "left", "template": "templates/table.json"}]})");
    std::vector<engine::DataError> errors;
    // A reference that cannot be resolved yields null and one entry in the caller's list, instead
    // of a copy with an unset field.
    EXPECT_EQ(
        engine::TryInstantiate(engine::Template::Load("templates/bad_gate.json"), nullptr, errors),
        nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "dangling reference: object 'left' has no descendant 'Lable'");
}

TEST_F(InstantiateTest, PlacesCopiesUnderAParentOrAtAPose) {
    engine::Template table = engine::Template::Load("templates/table.json");
    auto& parent = e.CreateObject("parent");
    parent.transform().SetPosition({10, 0, 0});
    engine::SceneObject* under = engine::Instantiate(table, &parent.transform());
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(under->transform().parent(), &parent.transform());
    // Given just a parent, the copy keeps its local position of zero and so lands at the parent's
    // 10.
    EXPECT_EQ(under->transform().position(), engine::Vec3(10, 0, 0));
    // The pose is in world space even with a parent: to stand at (1, 2, 3) under a parent at (10,
    // 0, 0), the copy needs a local x of -9. The conversion may round, hence the tolerant
    // comparisons.
    engine::SceneObject* posed =
        engine::Instantiate(table, {1, 2, 3}, engine::math::Euler(0, 90, 0), &parent.transform());
    ASSERT_NE(posed, nullptr);
    EXPECT_TRUE(engine::math::VecEqual(posed->transform().position(), {1, 2, 3}));
    EXPECT_NEAR(posed->transform().eulerAngles().y, 90, 1e-3);
}

TEST_F(InstantiateTest, LiveCopiesRepointInnerReferencesAndKeepOuterOnes) {
    auto& outside = e.CreateObject("outside");
    auto& root = e.CreateObject("root");
    auto& child = e.CreateObject("child", &root.transform());
    child.SetActive(false);
    auto& rp = root.AddComponent<Probe>();
    // `child` lies inside the copied tree and `outside` does not, so the two probes cover both
    // halves of the reference rule.
    rp.other = &child;
    rp.speed = 9;    // current value, not the construction default
    rp.runtime = 5;  // not reflected: the copy starts from the default
    auto& cp = child.AddComponent<Probe>();
    cp.other = &outside;
    child.AddComponent<Target>().SetEnabled(false);

    engine::SceneObject* copy = engine::Instantiate(root);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->transform().childCount(), 1);
    engine::SceneObject& copyChild = copy->transform().GetChild(0)->sceneObject();
    auto* crp = copy->GetComponent<Probe>();
    EXPECT_EQ(crp->other.Get(), &copyChild);
    EXPECT_EQ(crp->speed, 9);
    // The source holds 5 here. A plain memberwise copy would carry it over; copying by reflected
    // fields leaves the default 0.
    EXPECT_EQ(crp->runtime, 0);
    EXPECT_EQ(copyChild.GetComponent<Probe>()->other.Get(), &outside);
    EXPECT_FALSE(copyChild.activeSelf());
    EXPECT_FALSE(copyChild.GetComponent<Target>()->enabled());
    EXPECT_EQ(crp->creates, 1);
    EXPECT_TRUE(crp->otherSetOnCreate);
    // The inactive child is created at its first activation.
    EXPECT_EQ(copyChild.GetComponent<Probe>()->creates, 0);

    // Given a component, `Instantiate` returns the matching component on the new object, so the
    // caller needs no lookup.
    Probe* viaComponent = engine::Instantiate(rp, {0, 5, 0}, engine::math::Identity());
    ASSERT_NE(viaComponent, nullptr);
    EXPECT_NE(viaComponent, &rp);
    EXPECT_EQ(viaComponent->transform().position(), engine::Vec3(0, 5, 0));
}

TEST_F(InstantiateTest, CopiedListenersAimAtTheCopyInsideAndKeepTargetsOutside) {
    // The relay's listeners name an inner target (with the inner target as fixed argument) and an
    // outer one; a copy's inner listener must call into the copy, not the original.
    File("templates/relay.json", R"({"id": "root", "name": "Relay", "components": [
        {"type": "Relay", "onPlain": [
          {"target": {"ref": "inner"}, "component": "Target", "method": "Pick",
           "argument": {"ref": "inner"}}]}],
      "children": [{"id": "inner", "name": "Inner", "components": [{"type": "Target"}]}]})");
    auto& outside = e.CreateObject("Outside");
    auto& outerTarget = outside.AddComponent<Target>();
    engine::SceneObject* original =
        engine::Instantiate(engine::Template::Load("templates/relay.json"));
    ASSERT_NE(original, nullptr);
    auto& relay = *original->GetComponent<datatest::Relay>();
    // Added to the live object after loading, so the template knows nothing of it. No fixed
    // argument is given.
    relay.onPlain.persistent.push_back(
        {engine::Ref<engine::SceneObject>(&outside), "Target", "Hit", std::nullopt});

    // The braced list is evaluated in full before the body first runs, so both copies exist before
    // a listener is invoked. One comes from the live relay with two listeners, the other from the
    // file with one.
    for (engine::SceneObject* copy :
         {engine::Instantiate(*original),
          engine::Instantiate(engine::Template::Load("templates/relay.json"))}) {
        ASSERT_NE(copy, nullptr);
        auto* innerCopy = copy->transform().Find("Inner")->sceneObject().GetComponent<Target>();
        copy->GetComponent<datatest::Relay>()->onPlain.Invoke();
        EXPECT_EQ(innerCopy->calls, std::vector<std::string>{"Pick Inner"});
        // `Pick Inner` records just a name, which the original's inner object shares. The pointers
        // tell which object the target and the argument really are. Index 0 is the listener from
        // the file, the one that has an argument to dereference.
        const auto& l = copy->GetComponent<datatest::Relay>()->onPlain.persistent[0];
        EXPECT_EQ(l.target.Get(), &innerCopy->sceneObject());
        EXPECT_EQ(std::get<engine::Ref<engine::SceneObject>>(*l.argument).Get(),
                  &innerCopy->sceneObject());
    }
    auto* innerOriginal = original->transform().Find("Inner")->sceneObject().GetComponent<Target>();
    // A listener still aimed at the original would have left its call here.
    EXPECT_TRUE(innerOriginal->calls.empty());
    EXPECT_EQ(outerTarget.calls, std::vector<std::string>{"Hit"});  // from the live copy only
}

}  // namespace
