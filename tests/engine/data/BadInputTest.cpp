/*
 * Feeds broken data to the scene and template loaders and checks the exact errors, with file, line
 * and column, and that nothing was created. Inputs are mostly texts registered with File and then
 * loaded through LoadOnly or LoadTemplate; the pipe test uses a real folder. Counted raises
 * gCreated when it is created, so a zero there, next to an unchanged object count, proves a
 * refused load had no effect. The later tests build chains and trees of templates that reach the
 * limits on depth, object count and repeated errors.
 */
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "DataFixture.h"
#include "engine/data/Instantiate.h"

namespace {

// Counts creation calls of every copy, to show that a refused load created nothing.
int gCreated = 0;
// Its three fields give the cases below an integer, a float and a vector to spoil.
class Counted : public engine::Component {
public:
    int value = 0;
    float size = 1;
    engine::Vec3 extent{1.0f};
    void OnCreate() override { ++gCreated; }
    static void Reflect(engine::Reflector<Counted>& r) {
        r.Field("value", &Counted::value);
        // The limit applies to a float as a whole and to a vector axis by axis: extent [1, -2, 3]
        // is refused for its y alone.
        r.Field("size", &Counted::size, engine::NonNegative);
        r.Field("extent", &Counted::extent, engine::NonNegative);
    }
};
ENGINE_REFLECT(Counted)

class BadInputTest : public DataTest {
protected:
    void SetUp() override {
        // The counter is a global and outlives a test, so it has to start from zero here.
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
    // The complete list in order, innermost file first: a fault in a template is followed by one
    // "has errors" entry for each file that leads to it. An extra error fails the case too.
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
          "transform, components, children, template, set, baked)"}},
        {"override of a missing child",
         R"({"template": "templates/ok.json", "set": {"Arm/Counted": {}}})",
         {"scenes/s.json:2:60: the template has no child 'Arm'"}},
        {"float past its range",
         R"({"components": [{"type": "Counted", "size": 1e39}]})",
         {"scenes/s.json:2:47: number 1e+39 is out of range"}},
        {"number past the double range",
         R"({"transform": {"position": [0, 1e999, 0]}})",
         {"scenes/s.json:2:34: number 1e999 is out of the double range"}},
        {"not a number",
         R"({"components": [{"type": "Counted", "extent": [1, "NaN", 1]}]})",
         {"scenes/s.json:2:53: expected a finite number, got \"NaN\""}},
        {"infinity",
         R"({"transform": {"scale": [1, "-Infinity", 1]}})",
         {"scenes/s.json:2:31: expected a finite number, got \"-Infinity\""}},
        {"negative size",
         R"({"components": [{"type": "Counted", "size": -0.5}]})",
         {"scenes/s.json:2:47: 'size' must not be negative, got -0.5"}},
        {"negative component of a size",
         R"({"components": [{"type": "Counted", "extent": [1, -2, 3]}]})",
         {"scenes/s.json:2:49: 'extent' must not be negative, got [1,-2,3]"}},
        {"bad listener",
         R"({"components": [{"type": "Relay", "onInt": [{"target": {"ref": "first"},
           "component": "Target", "method": "Jump"}]}]})",
         {"scenes/s.json:3:45: Target has no data-callable method 'Jump'"}},
    };
    for (const Case& c : cases) {
        // The same path gets a new text in each pass, so an earlier result must not be reused.
        // Files added in SetUp survive this, as the template cases need them.
        db().ClearCache();
        // The sound first object comes before the faulty one. A loader that built objects while
        // reading would have created its Counted by the time it met the error.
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
    // Fatal on purpose: the next line reads errors[0].
    ASSERT_EQ(errors.size(), 1u);
    // With no text to point into, the place is the path alone, without line and column.
    EXPECT_EQ(errors[0].ToString(), "scenes/none.json: missing file 'scenes/none.json'");
}

TEST_F(BadInputTest, ABrokenTemplateCopyLogsAndLeavesNothing) {
    File(
        "templates/bad.json",
        R"({"name": "Bad", "components": [{"type": "Counted"}, {"type": "Probe", "other": {"ref": "x"}}]})");
    size_t before = e.AllObjects().size();
    engine::Template t = engine::Template::Load("templates/bad.json");
    ASSERT_TRUE(t);  // the structure is sound; the reference fails when it is built
    // Both forms of Instantiate must return null, and each logs the error once, hence the two
    // equal entries expected below.
    EXPECT_EQ(engine::Instantiate(t), nullptr);
    EXPECT_EQ(engine::Instantiate(t, {1, 0, 0}, engine::math::Identity()), nullptr);
    EXPECT_EQ(e.AllObjects().size(), before);
    // Counted stands before the faulty Probe in the component list, yet its OnCreate must not have
    // run.
    EXPECT_EQ(gCreated, 0);
    EXPECT_EQ(Errors(),
              (std::vector<std::string>(
                  2, "templates/bad.json:1:80: dangling reference: no object with id 'x'")));
    EXPECT_FALSE(engine::Template::Load("templates/nothing.json"));
    EXPECT_EQ(Errors().back(), "templates/nothing.json: missing file 'templates/nothing.json'");
}

// Four padded digits keep the paths equally long, which keeps the error columns the same for each
// link.
std::string Link(int i) {
    return fmt::format("templates/link{:04}.json", i);
}

// A chain of files, each instantiating the next below a child, counts its levels across files: it
// stops with an error at the limit instead of running the stack out, in time linear in its links.
TEST_F(BadInputTest, NestingHasOneDepthLimitAcrossFiles) {
    // Unchecked, these files would nest nearly 6000 levels, far past the limit of 200.
    constexpr int kLinks = 3000;
    for (int i = 0; i < kLinks; ++i) {
        File(Link(i), i + 1 == kLinks ? std::string(R"({"name": "End"})")
                                      : R"({"name": "L", "children": [{"template": ")" +
                                            Link(i + 1) + R"("}]})");
    }
    std::vector<engine::DataError> errors;
    EXPECT_FALSE(db().LoadTemplate(Link(0), errors));
    // Link k stands 2k levels deep: its child one more, the child's template one more again.
    ASSERT_FALSE(errors.empty());
    // Link 100 stands at level 2 * 100 = 200, still allowed. The child object in it would be level
    // 201, so the place is that child's opening brace at column 28.
    EXPECT_EQ(errors[0].ToString(), Link(100) + ":1:28: objects nest deeper than 200 levels");
    // The failure travels back up through the files that led there, so the last entry belongs to
    // the file that was asked for.
    EXPECT_EQ(errors.back().ToString(), Link(0) + ":1:41: template '" + Link(1) + "' has errors");

    // The last 99 links nest 198 levels: they load, and once loaded they are still refused
    // where they would stand too deep.
    File("templates/deep.json", R"({"name": "D", "children": [{"children": [{"children": [
      {"template": ")" + Link(kLinks - 100) +
                                    R"("}]}]}]})");
    errors.clear();
    // Links 2900 to 2999 are 100 files with 99 steps between them, at two levels a step: 198.
    auto tail = db().LoadTemplate(Link(kLinks - 100), errors);
    ASSERT_TRUE(tail) << (errors.empty() ? "" : errors[0].ToString());
    EXPECT_EQ(tail->height, 198);
    // The naming child stands three levels down and its template one more, so 4 + 198 = 202 passes
    // 200. The loaded height is enough to tell, without walking the links again.
    EXPECT_FALSE(db().LoadTemplate("templates/deep.json", errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].ToString(),
              "templates/deep.json:2:20: objects nest deeper than 200 levels (through the "
              "templates they instantiate)");
}

// Nine files of ten children each describe 10^8 objects: refused where the count passes the cap.
TEST_F(BadInputTest, TheObjectsOneFileDescribesAreCapped) {
    for (int k = 1; k <= 9; ++k) {
        std::string children;
        // The test on k leaves b9 without children, which ends the chain.
        for (int c = 0; c < 10 && k < 9; ++c)
            children +=
                fmt::format(R"({}{{"template": "templates/b{}.json"}})", c ? ", " : "", k + 1);
        File(fmt::format("templates/b{}.json", k),
             fmt::format(R"({{"name": "B", "children": [{}]}})", children));
    }
    std::vector<engine::DataError> errors;
    EXPECT_FALSE(db().LoadTemplate("templates/b1.json", errors));
    ASSERT_FALSE(errors.empty());
    // b9 counts 1, b8 11, and so on up to 11111 for b5. In b4 nine children make 1 + 9 * 11111 =
    // 100000, just within the cap, and the tenth passes it. That child's brace is at column 28 + 9
    // * 35 = 343.
    EXPECT_EQ(errors[0].ToString(),
              "templates/b4.json:1:343: describes more than 100000 objects (nested templates "
              "included)");
    errors.clear();
    // The refusal of the files above must not spoil those below, which are within the cap by
    // themselves.
    auto b5 = db().LoadTemplate("templates/b5.json", errors);
    ASSERT_TRUE(b5);
    EXPECT_EQ(b5->objectCount, 11111u);
}

// A broken file named four times by each of eleven files above it is reported once, not 4^11
// times (found by the data folder fuzzer: the copies exhausted memory).
TEST_F(BadInputTest, ABrokenTemplateNamedFromManyPlacesIsReportedOnce) {
    for (int k = 0; k < 11; ++k) {
        const std::string next = fmt::format(R"({{"template": "templates/f{}.json"}})", k + 1);
        File(fmt::format("templates/f{}.json", k),
             fmt::format(R"({{"name": "F", "children": [{0}, {0}, {0}, {0}]}})", next));
    }
    // A lone brace is malformed, so the fault sits at the very bottom of the tree.
    File("templates/f11.json", "{");
    std::vector<engine::DataError> errors;
    EXPECT_FALSE(db().LoadTemplate("templates/f0.json", errors));
    // The leaf's error once, and each file's four namings of the next.
    EXPECT_EQ(errors.size(), 1u + 11 * 4);
}

// A pipe where a file should be is refused at once, not waited on.
TEST_F(BadInputTest, OnlyRegularFilesAreRead) {
    // The process id keeps test runs going on at the same time out of each other's folder; the
    // removal below clears leftovers under the same name.
    const std::string dir = ::testing::TempDir() + "fanus-pipe-" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/templates");
    // Opening a pipe for reading normally blocks until a writer appears. None does here, so a
    // loader that just opened the path would hang the test.
    ASSERT_EQ(mkfifo((dir + "/templates/pipe.json").c_str(), 0600), 0);
    std::ofstream(dir + "/templates/host.json")
        << R"({"name": "H", "children": [{"template": "templates/pipe.json"}]})";
    // A pipe can't be registered as a text through File, so the database is pointed at a folder on
    // disk.
    db().SetRoot(dir);
    std::vector<engine::DataError> errors;
    EXPECT_FALSE(db().LoadTemplate("templates/host.json", errors));
    std::vector<std::string> got;
    for (const auto& x : errors) got.push_back(x.ToString());
    EXPECT_EQ(got, (std::vector<std::string>{
                       "templates/pipe.json: not a regular file",
                       "templates/host.json:1:41: template 'templates/pipe.json' has errors"}));
    std::filesystem::remove_all(dir);
}

}  // namespace
