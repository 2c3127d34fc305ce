/*
 * Boots the game with unusable input and checks that Boot returns false with the right reason in
 * error. The cases cover the physics file, the data folder, the game scene and the save store.
 * Checks on root objects and the save file show how far a failed boot got.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "app/Boot.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/app/TempSave.h"

namespace {

using fanus::app::Boot;
using fanus::app::BootOptions;

// GoogleTest builds a new fixture for each test, but the Run calls inside one test share the same
// engine and error string.
struct BootTest : ::testing::Test {
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    engine::RecordingSink& log = e.log.AddSink<engine::RecordingSink>();
    apptest::TempSave save{"boot"};
    std::string error;

    // An empty savePath selects the fixture's temporary save.
    bool Run(const std::string& dataDir, std::string savePath = "") {
        return Boot(e, {.dataDir = dataDir, .savePath = savePath.empty() ? save.path() : savePath},
                    error);
    }
};

// A bad physics file stops the game with its reason, placed in the file, before the save is opened
// or anything is built.
TEST_F(BootTest, ABadPhysicsFileStopsTheGameWithItsReason) {
    EXPECT_FALSE(Run(FANUS_SOURCE_DIR "/tests/app/fixtures/bad_physics"));
    EXPECT_EQ(error,
              "cannot use the physics settings\n  physics.json:2:1: malformed JSON: syntax error "
              "while parsing object key - unexpected end of input; expected string literal");
    EXPECT_TRUE(e.RootObjects().empty());
    EXPECT_FALSE(std::filesystem::exists(save.path()));

    // The process number keeps test programs running side by side out of each other's folder.
    const std::string dir = ::testing::TempDir() + "fanus-physics-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    // Each problem names line and column: in the first text the value 40 begins at column 21. The
    // second number, -1e39, is beyond the range of a float, and the error points at the whole
    // array. The third names a layer that its file does not define.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"layers": {"Coin": 40}})", "physics.json:1:21: expected a layer number 0..31"},
        {R"({"gravity": [0, -1e39, 0]})", "physics.json:1:13: expected an array of 3 numbers"},
        {R"({"ignore": [["Coin", 0]]})", "physics.json:1:14: unknown layer \"Coin\""}};
    for (const auto& [text, problem] : cases) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // Run reads it.
        std::ofstream(dir + "/physics.json") << text;
        EXPECT_FALSE(Run(dir));
        EXPECT_EQ(error, std::string("cannot use the physics settings\n  ") + problem);
    }
    std::filesystem::remove_all(dir);
}

TEST_F(BootTest, WhatKeepsTheGameFromStartingIsSaid) {
    const std::string noData = FANUS_SOURCE_DIR "/tests/app/no-such-folder";
    EXPECT_FALSE(Run(noData));
    EXPECT_EQ(error, "no data folder at '" + noData + "'");

    EXPECT_FALSE(Run(FANUS_SOURCE_DIR "/tests/app/fixtures"));  // no build list
    // rfind with position 0 tests for a prefix, leaving the rest of the message open.
    EXPECT_EQ(error.rfind("cannot load the game scene", 0), 0u) << error;

    // The data folder is a good one here, so the boot gets as far as the save, whose folder cannot
    // be created under /proc.
    EXPECT_FALSE(Run(FANUS_SOURCE_DIR "/data", "/proc/no-such-dir/save.db"));
    EXPECT_EQ(error, "cannot open the save store at '/proc/no-such-dir/save.db'");
    EXPECT_TRUE(e.RootObjects().empty());  // nothing was built
}

}  // namespace
