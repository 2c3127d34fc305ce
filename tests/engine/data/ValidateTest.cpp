#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/data/Validate.h"

namespace {

std::vector<std::string> Lines(const engine::ValidationReport& r) {
    std::vector<std::string> out;
    for (const auto& e : r.errors) out.push_back(e.ToString());
    return out;
}

TEST(Validate, ACleanFolderHasNoProblem) {
    engine::ValidationReport r =
        engine::ValidateDataFolder(FANUS_SOURCE_DIR "/tests/engine/data/fixtures/clean");
    EXPECT_EQ(Lines(r), std::vector<std::string>{});
    EXPECT_TRUE(r.warnings.empty());
    EXPECT_EQ(r.scenes, 1);
    EXPECT_EQ(r.templates, 2);  // coin..gold.json: dots in a name are not a way out of the folder
    EXPECT_EQ(r.files, 4);
}

TEST(Validate, EveryProblemOfABrokenFolderGetsItsLine) {
    engine::ValidationReport r =
        engine::ValidateDataFolder(FANUS_SOURCE_DIR "/tests/engine/data/fixtures/broken");
    // Every kind of problem, each at the value at fault. Problems found when a file is checked
    // (types, ids, templates) stop it before its fields are read; the wiring scene gets that far.
    EXPECT_EQ(Lines(r),
              (std::vector<std::string>{
                  "build.json:1:56: the build list names a missing scene 'scenes/gone.json'",
                  "catalogues/levels.json:1:18: malformed JSON: syntax error while parsing value - "
                  "unexpected ']'; expected '[', '{', or a literal",
                  "scenes/level.json:3:54: unknown component type 'Rocket'",
                  "scenes/level.json:4:12: duplicate id 'a'",
                  "templates/loop.json:2:28: template 'templates/loop.json' instantiates itself: "
                  "templates/loop.json -> templates/loop.json",
                  "scenes/level.json:5:18: template 'templates/loop.json' has errors",
                  "templates/pong.json:1:44: template 'templates/ping.json' instantiates itself: "
                  "templates/ping.json -> templates/pong.json -> templates/ping.json",
                  "templates/ping.json:1:44: template 'templates/pong.json' has errors",
                  "scenes/level.json:6:18: template 'templates/ping.json' has errors",
                  "scenes/level.json:7:18: missing file 'templates/gone.json'",
                  "scenes/wiring.json:4:61: dangling reference: no object with id 'nowhere'",
                  "scenes/wiring.json:4:90: expected a number, got a string",
                  "scenes/wiring.json:6:75: Target has no data-callable method 'Jump'",
                  "scenes/wiring.json:7:65: unknown Mode value \"Sideways\" (expected one of Slow, "
                  "Fast, Frantic)",
                  "scenes/wiring.json:7:87: expected an array of 3 numbers, got an array of 2",
                  "templates/crate.json:1:60: Probe has no field 'sped'",
              }));
    EXPECT_EQ(r.scenes, 2);
    EXPECT_EQ(r.templates, 4);
}

// A component that checks its own data is asked once its file is built: a template's component is
// judged where the template is used, and the template alone is judged by itself (clean here).
TEST(Validate, ComponentsThatCheckTheirDataAreAskedWhereTheyAreUsed) {
    engine::ValidationReport r =
        engine::ValidateDataFolder(FANUS_SOURCE_DIR "/tests/engine/data/fixtures/checked");
    EXPECT_EQ(Lines(r), (std::vector<std::string>{
                            "scenes/level.json:5:22: Pair on 'Bare': 'right' is not set",
                            "scenes/level.json:5:22: Pair on 'Bare': no object is tagged 'Flag'",
                            "scenes/level.json:8:5: Pair on 'Used': 'right' is not set",
                        }));
    EXPECT_EQ(r.scenes, 1);
    EXPECT_EQ(r.templates, 1);
}

TEST(Validate, AMissingBuildListOrFolderIsReportedClearly) {
    engine::ValidationReport r =
        engine::ValidateDataFolder(FANUS_SOURCE_DIR "/tests/engine/data/fixtures/clean/templates");
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(r.warnings, std::vector<std::string>{
                              "build.json: no build list; no scene can be loaded by build index"});
    r = engine::ValidateDataFolder(FANUS_SOURCE_DIR "/tests/engine/data/fixtures/none");
    EXPECT_EQ(Lines(r), std::vector<std::string>{": no data folder '" FANUS_SOURCE_DIR
                                                 "/tests/engine/data/fixtures/none'"});
}

}  // namespace
