/*
 * Loads scenes by index, name and path, and checks what survives, what is reported and which files
 * may be reached. The scene tests register a build list and scene texts, then follow the active
 * scene, the live objects and a count of load events. A failed load has to leave those unchanged.
 * The remaining tests cover the asset database's path rules and the lookup of component types that
 * share a class name.
 */
#include "DataFixture.h"

using datatest::Probe;

namespace {

class SceneTest : public DataTest {
protected:
    void SetUp() override {
        File("build.json", R"({"scenes": ["scenes/menu.json", "scenes/level.json"]})");
        File("scenes/menu.json",
             R"({"objects": [{"name": "Menu", "components": [{"type": "Probe"}]},
                                                 {"name": "Music", "kept": true}]})");
        File("scenes/level.json", R"({"objects": [{"id": "a", "name": "Road"},
            {"name": "Runner", "components": [{"type": "Probe", "other": {"ref": "a"}}]}]})");
        File("scenes/broken.json",
             R"({"objects": [{"name": "Half", "components": [{"type": "Nope"}]}]})");
        // Counts load events, which lets a test tell a completed load from a refused one.
        e.sceneLoaded.Subscribe([this] { ++loads; });
    }
    int loads = 0;
};

TEST_F(SceneTest, LoadsByBuildIndexKeepingOnlyKeptObjects) {
    ASSERT_TRUE(scenes().LoadBuildList());
    EXPECT_EQ(scenes().sceneCount(), 2);
    auto& stray = e.CreateObject("Stray");
    auto& kept = e.CreateObject("Kept");
    // Marks the object at run time; `Music` in the menu scene gets the same treatment from
    // `"kept": true` in its file.
    engine::KeepAcrossLoads(kept);
    ASSERT_TRUE(scenes().LoadScene(0));
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(stray.IsAlive());
    EXPECT_EQ(scenes().activeSceneBuildIndex(), 0);
    EXPECT_EQ(scenes().activeScene().name, "menu");

    ASSERT_TRUE(scenes().LoadScene(1));
    EXPECT_EQ(loads, 2);
    std::vector<std::string> names;
    for (engine::SceneObject* o : e.RootObjects()) names.push_back(o->name);
    // `Menu` went with its scene, while `Kept` has survived two loads and `Music` one. The
    // survivors come before the new scene's objects, so the order is checked too.
    EXPECT_EQ(names, (std::vector<std::string>{"Kept", "Music", "Road", "Runner"}));
    EXPECT_EQ(e.Find("Runner")->GetComponent<Probe>()->other.Get(), e.Find("Road"));
    EXPECT_EQ(scenes().activeScene().path, "scenes/level.json");
    EXPECT_EQ(scenes().activeSceneBuildIndex(), 1);

    // A scene is also found by its file name without folder and extension, and the build index
    // follows.
    ASSERT_TRUE(scenes().LoadScene("menu"));
    EXPECT_EQ(scenes().activeSceneBuildIndex(), 0);
}

TEST_F(SceneTest, ABadSceneOrIndexLeavesTheCurrentSceneInPlace) {
    // Gives the refusals below something to preserve. The test makes no `LoadBuildList` call
    // before this load by index.
    ASSERT_TRUE(scenes().LoadScene(1));
    size_t before = e.AllObjects().size();
    EXPECT_FALSE(scenes().LoadScene(5));
    EXPECT_FALSE(scenes().LoadScene("scenes/broken.json"));
    // The list has two scenes, so index 5 is out of range. The second failure is found inside the
    // scene text, at column 55, where the type name opens.
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "build.json: no scene at build index 5 (the build list has 2)",
                            "scenes/broken.json:1:55: unknown component type 'Nope'"}));
    EXPECT_EQ(e.AllObjects().size(), before);
    // Still 1 from the first load: the two failures raised no load event.
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(scenes().activeScene().name, "level");
}

TEST_F(SceneTest, AMissingOrEmptyBuildListIsReported) {
    struct Case {
        const char* text;  // null: no file
        const char* error;
    } cases[] = {
        {nullptr, "build.json: missing build list (no " FANUS_SOURCE_DIR
                  "/tests/engine/data/no-such-folder/build.json)"},
        {R"({"scenes": []})", "build.json:1:12: the build list names no scene"},
        {R"({"scenes": [3]})", "build.json:1:13: expected a scene file path"},
        {R"([])", "build.json:1:1: expected {\"scenes\": [\"<scene file>\", ...]}"},
    };
    for (const Case& c : cases) {
        if (c.text == nullptr) {
            {
                // The fixture has already registered a `build.json`, so the missing-file case
                // needs an engine of its own with a root that has none. The inner braces destroy
                // it before the fixture's engine is made current again.
                engine::Engine fresh({.consoleLog = false});
                fresh.GetService<engine::AssetDatabase>().SetRoot(
                    FANUS_SOURCE_DIR "/tests/engine/data/no-such-folder");
                std::vector<engine::DataError> errors;
                EXPECT_FALSE(fresh.GetService<engine::SceneManager>().LoadBuildList(errors));
                ASSERT_EQ(errors.size(), 1u);
                EXPECT_EQ(errors[0].ToString(), c.error);
            }
            // Creating the second engine took over the current one; the later cases need the
            // fixture's engine back.
            e.MakeCurrent();
            continue;
        }
        File("build.json", c.text);
        std::vector<engine::DataError> errors;
        EXPECT_FALSE(scenes().LoadBuildList(errors)) << c.text;
        ASSERT_EQ(errors.size(), 1u) << c.text;
        EXPECT_EQ(errors[0].ToString(), c.error);
    }
}

}  // namespace

// Files come from the data folder only; a name may still hold dots. A path that leaves the folder
// is said to, where it is named, rather than reported as a missing file.
TEST(AssetPaths, StayInsideTheDataFolder) {
    engine::Engine e({.consoleLog = false});
    auto& db = e.GetService<engine::AssetDatabase>();
    db.SetRoot(FANUS_SOURCE_DIR "/tests/engine/data/fixtures/clean/scenes");
    std::string text;
    std::vector<engine::DataError> errors;
    EXPECT_TRUE(db.LoadText("start.json", text, errors));
    // A missing file gives false with no error, which leaves the report to the caller. A forbidden
    // path, below, adds an error itself.
    EXPECT_FALSE(db.LoadText("missing.json", text, errors));
    EXPECT_TRUE(errors.empty());
    const std::string absolute = FANUS_SOURCE_DIR "/tests/engine/data/fixtures/clean/tuning.json";
    // `a/../start.json` would end up inside the folder, but is refused all the same: a `..` step
    // is enough, wherever it leads.
    for (const std::string& path : {std::string("../templates/coin.json"), std::string(".."),
                                    std::string("a/../start.json"), absolute, std::string()}) {
        // The list is appended to, so without clearing it the count of one would fail on the
        // second path.
        errors.clear();
        EXPECT_FALSE(db.LoadText(path, text, errors)) << path;
        ASSERT_EQ(errors.size(), 1u) << path;
        // Called directly, there is no file that names the path, so the text before the colon is
        // empty. The template case below has a file and a position to show.
        EXPECT_EQ(errors[0].ToString(), ": the path '" + path + "' leaves the data folder");
    }
    db.SetRoot(FANUS_SOURCE_DIR "/tests/engine/data/fixtures/clean");
    // Two dots within a name are allowed; what counts is a path step that consists of them.
    EXPECT_TRUE(db.LoadText("templates/coin..gold.json", text, errors));
    EXPECT_TRUE(engine::Template::Load("templates/coin..gold.json"));

    db.AddFile("templates/escape.json", R"({"name": "E",
  "children": [{"template": "../../secret.json"}]})");
    errors.clear();
    EXPECT_FALSE(db.LoadTemplate("templates/escape.json", errors));
    ASSERT_EQ(errors.size(), 1u);
    // 2:29 is where the path string opens in the template text, so the report leads to the file
    // that names the bad path.
    EXPECT_EQ(errors[0].ToString(),
              "templates/escape.json:2:29: the path '../../secret.json' leaves the data folder");
}

namespace {

// Types of different namespaces may share a class name: data names them in full, and a bare name
// reaches the one outside any namespace, or none when all are in one.
TEST_F(DataTest, TypesThatShareAClassNameAreNamedInFull) {
    const engine::TypeRegistry& types = engine::TypeRegistry::Instance();
    // Two types are called `Twin` and both are in a namespace, so the bare name finds neither.
    // `Lone` also exists twice, but one is outside any namespace and wins.
    EXPECT_EQ(types.Find("Twin"), nullptr);
    EXPECT_EQ(types.NotFound("Twin"),
              "component type 'Twin' is ambiguous: name it 'datatest::Twin' or "
              "'datatest::more::Twin'");
    ASSERT_NE(types.Find("datatest::more::Twin"), nullptr);
    EXPECT_EQ(types.Find("datatest::more::Twin")->name, "datatest::more::Twin");
    ASSERT_NE(types.Find("Lone"), nullptr);
    EXPECT_EQ(types.Find("Lone")->qualifiedName, "Lone") << "the one outside a namespace";
    EXPECT_EQ(types.Find("datatest::Lone")->name, "datatest::Lone");

    File("scenes/twins.json", R"({"objects": [
        {"name": "A", "components": [{"type": "datatest::more::Twin"}, {"type": "Lone"}]},
        {"name": "B", "components": [{"type": "Twin"}]}]})");
    std::vector<engine::DataError> errors;
    // Object A is valid, with one full name and one bare name that resolves. B's ambiguous type
    // alone makes the whole scene load return null.
    EXPECT_EQ(db().LoadScene("scenes/twins.json", errors), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message,
              "component type 'Twin' is ambiguous: name it 'datatest::Twin' or "
              "'datatest::more::Twin'");
}

}  // namespace
