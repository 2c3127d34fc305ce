/*
 * Registers a small component, its enum and a nested record through the reflection macros, then
 * checks what the registry and the JSON functions make of them. `Reflect` hands over names with
 * member pointers; that list drives field order, writing and reading, and the tests use no data
 * files.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"

namespace {

enum class MoverMode { Slow, Fast, Frantic };
ENGINE_ENUM(MoverMode, Slow, Fast, Frantic)

struct Cost {
    int amount = 0;
    std::string currency = "gold";
    // Plain records describe themselves with a `RecordReflector` and need no registration macro,
    // yet can be elements of a reflected vector.
    static void Reflect(engine::RecordReflector<Cost>& r) {
        r.Field("amount", &Cost::amount);
        r.Field("currency", &Cost::currency);
    }
};

class Mover : public engine::Component {
public:
    float speed = 4.0f;
    int lanes = 3;
    MoverMode mode = MoverMode::Fast;
    engine::Vec3 offset{0, 1, 0};
    std::vector<Cost> costs;
    engine::Ref<engine::Transform> target;
    int played = 0;
    int lastValue = 0;
    void Play() { ++played; }
    void SetValue(int v) { lastValue = v; }
    // The order of the `Field` calls is the order the registry lists. `played` and `lastValue` are
    // left out, so they do not appear among the fields.
    static void Reflect(engine::Reflector<Mover>& r) {
        r.Field("speed", &Mover::speed);
        r.Field("lanes", &Mover::lanes);
        r.Field("mode", &Mover::mode);
        r.Field("offset", &Mover::offset);
        r.Field("costs", &Mover::costs);
        r.Field("target", &Mover::target);
        r.Method("Play", &Mover::Play);
        r.Method("SetValue", &Mover::SetValue);
    }
};
ENGINE_REFLECT(Mover)

TEST(Reflect, RegistryCreatesAndListsFieldsInOrder) {
    engine::Engine e({.consoleLog = false});
    const engine::ComponentType* t = engine::TypeRegistry::Instance().Find("Mover");
    ASSERT_NE(t, nullptr);
    std::vector<std::string> names;
    for (const auto& f : t->fields) names.push_back(f.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"speed", "lanes", "mode", "offset", "costs", "target"}));
    // The registry returns a base pointer; the cast proves that it made a real `Mover`.
    auto c = t->create();
    ASSERT_NE(dynamic_cast<Mover*>(c.get()), nullptr);
}

TEST(Reflect, JsonTextRoundTripAndPartialRead) {
    engine::Engine e({.consoleLog = false});
    auto& obj = e.CreateObject("a");
    auto& m = obj.AddComponent<Mover>();
    m.speed = 0.1f;
    m.mode = MoverMode::Frantic;
    m.costs = {{5, "gems"}};
    // The reference points at the first object, so after reading, the second component must still
    // name that object and not its own transform.
    m.target = &obj.transform();
    std::string text = engine::ToJson(m);
    auto& other = e.CreateObject("b").AddComponent<Mover>();
    ASSERT_TRUE(engine::FromJson(text, other));
    EXPECT_EQ(other.speed, 0.1f);
    EXPECT_EQ(other.mode, MoverMode::Frantic);
    ASSERT_EQ(other.costs.size(), 1u);
    EXPECT_EQ(other.costs[0].currency, "gems");
    EXPECT_EQ(other.target.Get(), &obj.transform());
    EXPECT_EQ(engine::ToJson(other), text);

    // An unknown key is ignored, and `speed` keeps the value from the earlier read because this
    // text does not mention it.
    ASSERT_TRUE(engine::FromJson(R"({"lanes": 7, "unknown": 1})", other));
    EXPECT_EQ(other.lanes, 7);
    EXPECT_EQ(other.speed, 0.1f);
}

}  // namespace
