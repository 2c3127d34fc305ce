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
    EXPECT_EQ(r.templates, 1);
    EXPECT_EQ(r.files, 3);
}

TEST(Validate, EveryProblemOfABrokenFolderGetsItsLine) {
    engine::ValidationReport r =
        engine::ValidateDataFolder(FANUS_SOURCE_DIR "/tests/engine/data/fixtures/broken");
    EXPECT_EQ(Lines(r),
              (std::vector<std::string>{
                  "build.json:1:34: the build list names a missing scene 'scenes/gone.json'",
                  "catalogues/levels.json:1:18: malformed JSON: syntax error while parsing value - "
                  "unexpected ']'; expected '[', '{', or a literal",
                  "scenes/level.json:3:54: unknown component type 'Rocket'",
                  "scenes/level.json:4:12: duplicate id 'a'",
                  "templates/loop.json:2:28: template 'templates/loop.json' instantiates itself: "
                  "templates/loop.json -> templates/loop.json",
                  "scenes/level.json:6:18: template 'templates/loop.json' has errors",
                  "templates/crate.json:1:60: Probe has no field 'sped'",
              }));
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
