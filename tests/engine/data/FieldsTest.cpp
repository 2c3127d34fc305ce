/*
 * Moves component fields between JSON text and live objects and compares the results, then checks
 * how animation curves evaluate. The fixture tests load a scene from registered texts, so
 * references, templates, materials and listeners pass through the loader before they are compared.
 * The `JsonText` tests skip scene files: they build an engine, write a component with `ToJson` and
 * read text back into a live component with `FromJson`, where success, error text and untouched
 * values all matter. The curve test uses no engine and compares numbers worked out by hand.
 */
#include <cfloat>
#include <cmath>
#include <limits>

#include "DataFixture.h"
#include "engine/data/Instantiate.h"

using datatest::Everything;
using datatest::Mode;
using datatest::Target;

namespace {

// Mixes the accepted spellings on purpose: `size` is an array but `offset` an object, one price
// gives its type as a number and another as a name, and the second curve key leaves out its
// tangents. Hero refers to `pal` before that object appears in the list, so loading has to cope
// with forward references.
constexpr const char* kEveryField = R"({"objects": [
  {"id": "hero", "name": "Hero", "tag": "Player", "layer": 3,
   "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
   "components": [
    {"type": "Everything", "flag": true, "count": -7, "ratio": 0.1, "label": "x2", "mode": "Frantic",
     "size": [1.5, 2], "offset": {"x": 1, "y": 2, "z": 3}, "turn": [0, 90, 0], "tint": [1, 0.5, 0],
     "weights": [0.25, 0.5], "slots": [1, 2, 3], "price": {"type": 1, "costs": [10, 20]},
     "prices": [{"costs": [1]}, {"type": "Frantic"}], "stock": {"gold": 2, "gems": 5},
     "object": {"ref": "pal"}, "anchor": {"ref": "pal"}, "target": {"ref": "pal"},
     "any": {"ref": "pal", "component": "Target"},
     "spawn": "templates/coin.json",
     "curve": {"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 2}, {"time": 1, "value": 1}]},
     "notes": {"text": "hello"},
     "sound": {"kind": "chirp", "frequency": 300, "endFrequency": 900, "length": 0.25, "volume": 0.5},
     "material": "materials/gold.json",
     "onFire": [{"target": {"ref": "pal"}, "component": "Target", "method": "Hit"}],
     "onCount": [{"target": {"ref": "pal"}, "component": "Target", "method": "Count"}],
     "Lives": 9}]},
  {"id": "pal", "name": "Pal", "active": false, "components": [{"type": "Target", "enabled": false}]}
]})";

class FieldsTest : public DataTest {
protected:
    // The scene's `spawn` and `material` fields name the other two texts by these exact paths, so
    // a renamed path must change in both places.
    void SetUp() override {
        File("scenes/every.json", kEveryField);
        File("templates/coin.json", R"({"name": "Coin", "components": [{"type": "Target"}]})");
        File("materials/gold.json", R"({"color": [1, 0.8, 0, 1], "emission": [0.2, 0.2, 0, 1]})");
    }
};

TEST_F(FieldsTest, EveryFieldKindLoadsFromAFile) {
    ASSERT_TRUE(LoadOnly("scenes/every.json"));
    engine::SceneObject* hero = e.Find("Hero");
    engine::SceneObject* pal = Named("Pal");
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(pal, nullptr);
    EXPECT_EQ(hero->tag(), "Player");
    EXPECT_EQ(hero->layer(), 3);
    EXPECT_EQ(hero->transform().localPosition(), engine::Vec3(1, 2, 3));
    EXPECT_NEAR(hero->transform().localEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(hero->transform().localScale(), engine::Vec3(2));
    EXPECT_FALSE(pal->activeSelf());
    // Pal is loaded inactive with a disabled Target, yet references to both must still resolve
    // below.
    EXPECT_FALSE(pal->GetComponent<Target>()->enabled());

    auto* ev = hero->GetComponent<Everything>();
    ASSERT_NE(ev, nullptr);
    EXPECT_TRUE(ev->flag);
    EXPECT_EQ(ev->count, -7);
    // Exact comparison is intended: the text 0.1 must become the very float that the literal
    // `0.1f` denotes.
    EXPECT_EQ(ev->ratio, 0.1f);
    EXPECT_EQ(ev->label, "x2");
    EXPECT_EQ(ev->mode, Mode::Frantic);
    EXPECT_EQ(ev->size, engine::Vec2(1.5f, 2));
    EXPECT_EQ(ev->offset, engine::Vec3(1, 2, 3));
    EXPECT_NEAR(engine::math::ToEuler(ev->turn).y, 90.0f, 1e-3f);
    // The file gives three numbers for the tint; the missing alpha comes out as 1.
    EXPECT_EQ(ev->tint, engine::Color(1, 0.5f, 0, 1));
    EXPECT_EQ(ev->weights, (std::vector<float>{0.25f, 0.5f}));
    EXPECT_EQ(ev->slots, (std::array<int, 3>{1, 2, 3}));
    // Type 1 in the file selects the enumerator with value 1, `Fast`. The first entry of `prices`
    // below has no type and comes out as `Slow`.
    EXPECT_EQ(ev->price, (datatest::Price{Mode::Fast, {10, 20}}));
    ASSERT_EQ(ev->prices.size(), 2u);
    EXPECT_EQ(ev->prices[0], (datatest::Price{Mode::Slow, {1}}));
    EXPECT_EQ(ev->prices[1].type, Mode::Frantic);
    EXPECT_EQ(ev->stock, (std::map<std::string, int>{{"gems", 5}, {"gold", 2}}));
    EXPECT_EQ(ev->object.Get(), pal);
    EXPECT_EQ(ev->anchor.Get(), &pal->transform());
    EXPECT_EQ(ev->target.Get(), pal->GetComponent<Target>());
    EXPECT_EQ(ev->any.Get(), pal->GetComponent<Target>());
    EXPECT_EQ(ev->spawn.path(), "templates/coin.json");
    // Hermite segment from (0, 0) to (1, 1) with start slope 2 and end slope 0. At t = 0.5 the
    // slope term gives 2 * 0.125 = 0.25 and the end value gives 0.5, so the expected sum is 0.75.
    // A nonzero default for the omitted tangents would shift it.
    EXPECT_NEAR(ev->curve.Evaluate(0.5f), 0.5f * 0.5f * 2 - 0.5f * 0.5f * 0.5f * 2 + 0.5f, 1e-5f);
    EXPECT_EQ(ev->notes.text, "hello");
    EXPECT_EQ(ev->sound, (engine::SoundRecipe{engine::SoundKind::Chirp, 300, 900, 0.25f, 0.5f}));
    EXPECT_EQ(ev->material.color, engine::Color(1, 0.8f, 0, 1));
    EXPECT_EQ(ev->material.emission, engine::Color(0.2f, 0.2f, 0, 1));
    EXPECT_EQ(ev->Lives(), 9);
    // Both listeners name the same Target, so its `calls` list also records the order. `Count`
    // receives the 4 passed to `Invoke`, and the calls arrive although the Target is disabled and
    // its object inactive.
    ev->onFire.Invoke();
    ev->onCount.Invoke(4);
    EXPECT_EQ(pal->GetComponent<Target>()->calls, (std::vector<std::string>{"Hit", "Count 4"}));
}

TEST_F(FieldsTest, EveryFieldKindRoundTripsThroughJsonText) {
    ASSERT_TRUE(LoadOnly("scenes/every.json"));
    auto* ev = e.Find("Hero")->GetComponent<Everything>();
    std::string text = engine::ToJson(*ev);
    // The copy lives in the same engine while the first component is still alive, so the object
    // references written into the text can be resolved to the same live objects.
    auto& copy = e.CreateObject("copy").AddComponent<Everything>();
    std::string error;
    ASSERT_TRUE(engine::FromJson(text, copy, &error)) << error;
    // Comparing the second writing with the first covers the written fields together; the
    // comparisons that follow show which one broke.
    EXPECT_EQ(engine::ToJson(copy), text);
    EXPECT_EQ(copy.price, ev->price);
    EXPECT_EQ(copy.target.Get(), ev->target.Get());
    EXPECT_EQ(copy.any.Get(), ev->target.Get());  // the named component, not the first one
    EXPECT_EQ(copy.spawn, ev->spawn);
    EXPECT_EQ(copy.curve, ev->curve);
    EXPECT_EQ(copy.material, ev->material);
    EXPECT_EQ(copy.Lives(), 9);
    ASSERT_EQ(copy.onCount.persistent.size(), 1u);
    EXPECT_EQ(copy.onCount.persistent[0], ev->onCount.persistent[0]);
}

TEST(JsonText, CompactInDeclarationOrder) {
    engine::Engine e({.consoleLog = false});
    auto& t = e.CreateObject("t").AddComponent<datatest::Probe>();
    // A whole float keeps its decimal point, 1.0 rather than 1, and an unset reference is written
    // as null. The exact match also forbids added spaces and a changed key order.
    EXPECT_EQ(engine::ToJson(t), R"({"other":null,"speed":1.0})");
    t.speed = 0.1f;
    // The shortest text that reads back to the same float is wanted here, not the longer expansion
    // that 0.1f has as a double.
    EXPECT_EQ(engine::ToJson(t), R"({"other":null,"speed":0.1})");
}

TEST(JsonText, FloatsReadBackToTheSameValue) {
    engine::Engine e({.consoleLog = false});
    auto& a = e.CreateObject("a").AddComponent<datatest::Probe>();
    auto& b = e.CreateObject("b").AddComponent<datatest::Probe>();
    // Picked for the edges of the format: the smallest normal and subnormal values, the largest
    // finite one, negative zero and both infinities. 16777217 is 2^24 + 1, which a float cannot
    // hold, so the literal is already rounded to 16777216 before it is written.
    const float cases[] = {0.1f,
                           1.0f / 3.0f,
                           -2.5e-7f,
                           FLT_MIN,
                           FLT_TRUE_MIN,
                           FLT_MAX,
                           -0.0f,
                           16777217.0f,
                           123456.789f,
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()};
    for (float f : cases) {
        a.speed = f;
        // 42 is not among the cases, so a read that left the field alone would fail the
        // comparison.
        b.speed = 42;
        ASSERT_TRUE(engine::FromJson(engine::ToJson(a), b)) << f;
        // Negative zero compares equal to zero, so the sign has to be checked separately.
        EXPECT_EQ(std::signbit(b.speed), std::signbit(f));
        EXPECT_EQ(b.speed, f) << engine::ToJson(a);
    }
    // NaN is unequal to itself, which is why it stays out of the loop and is tested with `isnan`.
    a.speed = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(engine::FromJson(engine::ToJson(a), b));
    EXPECT_TRUE(std::isnan(b.speed));
}

TEST(JsonText, VectorsAsObjectsOnRequestAndEitherFormIsRead) {
    engine::Engine e({.consoleLog = false});
    auto& a = e.CreateObject("a").AddComponent<Everything>();
    a.size = {1.5f, -2};
    a.offset = {0.25f, 3, -1};
    engine::WriteContext objects;
    objects.vectorsAsObjects = true;
    const std::string text = engine::ToJson(a, objects);
    // Searching for the two fields as one piece also proves that nothing is written between them.
    // Whole values keep their decimal point, as in -2.0.
    EXPECT_NE(text.find(R"("size":{"x":1.5,"y":-2.0},"offset":{"x":0.25,"y":3.0,"z":-1.0})"),
              std::string::npos)
        << text;
    EXPECT_NE(engine::ToJson(a).find(R"("offset":[0.25,3.0,-1.0])"), std::string::npos);
    auto& b = e.CreateObject("b").AddComponent<Everything>();
    ASSERT_TRUE(engine::FromJson(text, b));
    // `text` holds the object form, but both sides are written here in the default array form, so
    // equality means the values survived the change of form.
    EXPECT_EQ(engine::ToJson(b), engine::ToJson(a));
}

TEST(JsonText, ReadingChangesOnlyThePresentKeys) {
    engine::Engine e({.consoleLog = false});
    auto& ev = e.CreateObject("a").AddComponent<Everything>();
    ev.count = 5;
    ev.label = "keep";
    ev.price = {Mode::Fast, {1, 2}};
    // The array inside `price` is replaced, not appended to: {1, 2} becomes {3}. Its sibling
    // `type` is absent from the text and stays `Fast`, so the rule also holds inside nested
    // records. The unknown key `nobody` is skipped without an error.
    ASSERT_TRUE(engine::FromJson(R"({"count": 6, "price": {"costs": [3]}, "nobody": [1, 2]})", ev));
    EXPECT_EQ(ev.count, 6);
    EXPECT_EQ(ev.label, "keep");
    EXPECT_EQ(ev.price, (datatest::Price{Mode::Fast, {3}}));
}

TEST(JsonText, RefusesMalformedTextAndWrongTypes) {
    engine::Engine e({.consoleLog = false});
    auto& ev = e.CreateObject("a").AddComponent<Everything>();
    ev.count = 5;
    // A handle with trailing junk is not the live object it starts like.
    engine::Handle h = ev.sceneObject().handle();
    // With index 3 and generation 1 this gives `@3x:1`, whereas the valid form built below as
    // `self` is `@3:1`. A parser that stopped at the first non-digit would accept it by mistake.
    std::string handle = "@" + std::to_string(h.index) + "x:" + std::to_string(h.generation);
    std::string live = R"({"object": {"ref": ")" + handle + R"("}})";
    std::string liveError = "/object: reference '" + handle + "' names no live object";
    const std::string self = "@" + std::to_string(h.index) + ":" + std::to_string(h.generation);
    std::vector<std::string> texts;  // keeps the texts of the cases alive
    texts.reserve(8);                // and in place
    // Returns a pointer into a string held by `texts`, which the case table stores. The three
    // calls below fit the reserved eight; going past that would reallocate the vector and could
    // leave earlier pointers dangling.
    auto named = [&](const char* field, const char* type) {
        return texts
            .emplace_back(R"({")" + std::string(field) + R"(": {"ref": ")" + self +
                          R"(", "component": ")" + type + R"("}})")
            .c_str();
    };
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {R"({"count": )", "malformed JSON text"},
        {R"({"count": "six"})", "/count: expected an integer, got a string"},
        {R"({"count": 2.5})", "/count: expected an integer, got a number"},
        {R"({"count": 3000000000})", "/count: integer 3000000000 is out of range"},
        {R"({"mode": "Sideways"})",
         "/mode: unknown Mode value \"Sideways\" (expected one of Slow, Fast, Frantic)"},
        {R"({"offset": [1, 2]})", "/offset: expected an array of 3 numbers, got an array of 2"},
        {R"({"slots": [1, 2]})", "/slots: expected an array of 3 values, got an array"},
        {R"({"weights": [1, "x"]})", "/weights/1: expected a number, got a string"},
        // A float field never turns a finite number into an infinity.
        {R"({"ratio": 1e39})", "/ratio: number 1e+39 is out of range"},
        {R"({"offset": {"y": -4e38}})", "/offset/y: number -4e+38 is out of range"},
        {R"({"object": {"ref": "@999:1"}})", "/object: reference '@999:1' names no live object"},
        {live.c_str(), liveError.c_str()},
        {named("any", "Nope"), "/any/component: unknown component type 'Nope'"},
        {named("any", "Probe"), "/any/component: object 'a' has no Probe component"},
        {named("target", "Everything"),
         "/target/component: the Everything component is not a Target"},
        {R"([1])", ": expected an object of Everything fields, got an array"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(engine::FromJson(c.text, ev, &error)) << c.text;
        // The prefix is the path to the offending value, with array elements by index, as in
        // `/weights/1`. It is empty when the root itself has the wrong type, so that message
        // starts with a colon.
        EXPECT_EQ(error, c.error) << c.text;
    }
    // The refused counts, such as 2.5 and 3000000000 (above the 32-bit maximum of 2147483647),
    // must not have been stored even in part.
    EXPECT_EQ(ev.count, 5);
    // An integer field takes 4.0 because its value is whole, and an enum takes a number as well as
    // a name: 2 is `Frantic`.
    EXPECT_TRUE(engine::FromJson(R"({"mode": 2, "count": 4.0})", ev));
    EXPECT_EQ(ev.mode, Mode::Frantic);
    EXPECT_EQ(ev.count, 4);
}

TEST(AnimationCurve, EvaluatesHermiteSegmentsAndHoldsOutside) {
    // With zero tangents a segment reduces to smoothstep, 3t² - 2t³. For x = 1.5 the segment runs
    // from 1 to 3, so t = 0.25, the blend is 0.1875 - 0.03125 = 0.15625, and the value falls from
    // 1 by 2 * 0.15625 to 0.6875. Forgetting to divide by the segment width of 2 would show up
    // here.
    engine::AnimationCurve curve({{0, 0, 0, 0}, {1, 1, 0, 0}, {3, -1, 0, 0}});
    struct Case {
        float x, expected;
    } cases[] = {
        {-1, 0},
        {0, 0},
        {0.5f, 0.5f},
        {1, 1},
        {2, 0},  // smoothstep between flat keys
        {1.5f, 1 - 2 * (3 * 0.0625f - 2 * 0.015625f)},
        {3, -1},
        {10, -1},
    };
    for (const Case& c : cases) EXPECT_NEAR(curve.Evaluate(c.x), c.expected, 1e-5f) << c.x;
    // One key gives a constant: its tangents of 1 do not extend the curve outside. A curve without
    // keys evaluates to 0.
    EXPECT_EQ(engine::AnimationCurve({{2, 7, 1, 1}}).Evaluate(-5), 7);
    EXPECT_EQ(engine::AnimationCurve().Evaluate(1), 0);
    auto line = engine::AnimationCurve::Linear(0, 0, 2, 4);
    // The line rises 4 over a width of 2, so its slope is 2 and x = 0.5 gives 1.
    EXPECT_NEAR(line.Evaluate(0.5f), 1.0f, 1e-5f);
    EXPECT_EQ(line.duration(), 2);
}

}  // namespace
