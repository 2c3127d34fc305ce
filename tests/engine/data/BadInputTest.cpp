#include "DataFixture.h"
#include "engine/data/Instantiate.h"

namespace {

// Counts creation calls of every copy, to show that a refused load created nothing.
int gCreated = 0;
class Counted : public engine::Component {
public:
    int value = 0;
    void OnCreate() override { ++gCreated; }
    static void Reflect(engine::Reflector<Counted>& r) { r.Field("value", &Counted::value); }
};
ENGINE_REFLECT(Counted)

class BadInputTest : public DataTest {
protected:
    void SetUp() override {
        gCreated = 0;
        File("templates/ok.json", R"({"name": "Ok", "components": [{"type": "Counted"}]})");
        File("templates/self.json",
             R"({"name": "Self", "children": [{"template": "templates/self.json"}]})");
        File("templates/a.json",
             R"({"name": "A", "children": [{"template": "templates/b.json"}]})");
        File("templates/b.json", R"({"name": "B",
  "children": [{"template": "templates/a.json"}]})");
    }
};

struct Case {
    const char* what;
    const char* scene;  // the body of "objects", after a valid object with a Counted component
    std::vector<std::string> errors;
};

TEST_F(BadInputTest, EveryProblemIsPlacedAndTheLoadLeavesNothing) {
    const Case cases[] = {
        {"malformed JSON",
         R"({"name": "X",, })",
         {"scenes/s.json:2:16: malformed JSON: syntax error while parsing object key - unexpected "
          "','; "
          "expected string literal"}},
        {"unknown component type",
         R"({"components": [{"type": "Rocket"}]})",
         {"scenes/s.json:2:28: unknown component type 'Rocket'"}},
        {"unknown field",
         R"({"components": [{"type": "Counted", "valeu": 1}]})",
         {"scenes/s.json:2:48: Counted has no field 'valeu'"}},
        {"wrong value type",
         R"({"components": [{"type": "Counted", "value": [1]}]})",
         {"scenes/s.json:2:48: expected an integer, got an array"}},
        {"dangling reference",
         R"({"components": [{"type": "Probe", "other": {"ref": "ghost"}}]})",
         {"scenes/s.json:2:46: dangling reference: no object with id 'ghost'"}},
        {"duplicate id", R"({"id": "first"})", {"scenes/s.json:2:10: duplicate id 'first'"}},
        {"missing template",
         R"({"template": "templates/gone.json"})",
         {"scenes/s.json:2:16: missing file 'templates/gone.json'"}},
        {"overrides on a missing template",
         R"({"template": "templates/gone.json", "set": {"Counted": {"value": 2}}})",
         {"scenes/s.json:2:16: missing file 'templates/gone.json'"}},
        {"template instantiating itself",
         R"({"template": "templates/self.json"})",
         {"templates/self.json:1:44: template 'templates/self.json' instantiates itself: "
          "templates/self.json "
          "-> templates/self.json",
          "scenes/s.json:2:16: template 'templates/self.json' has errors"}},
        {"templates instantiating each other",
         R"({"template": "templates/a.json"})",
         {"templates/b.json:2:29: template 'templates/a.json' instantiates itself: "
          "templates/a.json -> "
          "templates/b.json -> templates/a.json",
          "templates/a.json:1:41: template 'templates/b.json' has errors",
          "scenes/s.json:2:16: template 'templates/a.json' has errors"}},
        {"unknown object key",
         R"({"nmae": "X"})",
         {"scenes/s.json:2:12: unknown object key 'nmae' (expected id, name, tag, layer, active, "
          "kept, "
          "transform, components, children, template, set)"}},
        {"override of a missing child",
         R"({"template": "templates/ok.json", "set": {"Arm/Counted": {}}})",
         {"scenes/s.json:2:60: the template has no child 'Arm'"}},
        {"bad listener",
         R"({"components": [{"type": "Relay", "onInt": [{"target": {"ref": "first"},
           "component": "Target", "method": "Jump"}]}]})",
         {"scenes/s.json:3:45: Target has no data-callable method 'Jump'"}},
    };
    for (const Case& c : cases) {
        db().ClearCache();
        File(
            "scenes/s.json",
            std::string(
                R"({"objects": [{"id": "first", "components": [{"type": "Counted"}, {"type": "Target"}]},
  )") + c.scene +
                "]}");
        size_t before = e.AllObjects().size();
        std::vector<engine::DataError> errors;
        EXPECT_FALSE(LoadOnly("scenes/s.json", &errors)) << c.what;
        std::vector<std::string> got;
        for (const auto& x : errors) got.push_back(x.ToString());
        EXPECT_EQ(got, c.errors) << c.what;
        EXPECT_EQ(e.AllObjects().size(), before) << c.what;
        EXPECT_EQ(gCreated, 0) << c.what;
    }
}

TEST_F(BadInputTest, AMissingSceneFileIsAnError) {
    std::vector<engine::DataError> errors;
    EXPECT_FALSE(LoadOnly("scenes/none.json", &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].ToString(), "scenes/none.json: missing file 'scenes/none.json'");
}

TEST_F(BadInputTest, ABrokenTemplateCopyLogsAndLeavesNothing) {
    File(
        "templates/bad.json",
        R"({"name": "Bad", "components": [{"type": "Counted"}, {"type": "Probe", "other": {"ref": "x"}}]})");
    size_t before = e.AllObjects().size();
    engine::Template t = engine::Template::Load("templates/bad.json");
    ASSERT_TRUE(t);  // the structure is sound; the reference fails when it is built
    EXPECT_EQ(engine::Instantiate(t), nullptr);
    EXPECT_EQ(engine::Instantiate(t, {1, 0, 0}, engine::math::Identity()), nullptr);
    EXPECT_EQ(e.AllObjects().size(), before);
    EXPECT_EQ(gCreated, 0);
    EXPECT_EQ(Errors(),
              (std::vector<std::string>(
                  2, "templates/bad.json:1:80: dangling reference: no object with id 'x'")));
    EXPECT_FALSE(engine::Template::Load("templates/nothing.json"));
    EXPECT_EQ(Errors().back(), "templates/nothing.json: missing file 'templates/nothing.json'");
}

}  // namespace
