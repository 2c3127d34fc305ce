#include <gtest/gtest.h>

#include <string>

#include "app/Boot.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "tests/app/TempSave.h"

namespace {

using fanus::app::Boot;
using fanus::app::BootOptions;

struct BootTest : ::testing::Test {
    engine::Engine e{engine::EngineOptions{.consoleLog = false}};
    engine::RecordingSink& log = e.log.AddSink<engine::RecordingSink>();
    apptest::TempSave save{"boot"};
    std::string error;

    bool Run(const std::string& dataDir, std::string savePath = "") {
        return Boot(e, {.dataDir = dataDir, .savePath = savePath.empty() ? save.path() : savePath},
                    error);
    }
};

TEST_F(BootTest, ABadPhysicsFileIsReportedAndTheDefaultsKept) {
    ASSERT_TRUE(Run(FANUS_SOURCE_DIR "/tests/app/fixtures/bad_physics")) << error;
    EXPECT_NE(e.Find("Marker"), nullptr);
    EXPECT_FLOAT_EQ(e.GetService<engine::PhysicsWorld>().settings().gravity.y, -9.81f);
    ASSERT_EQ(log.Count(engine::LogLevel::Error), 1);
    const std::string& line = log.entries().back().text;
    EXPECT_NE(line.find("physics.json"), std::string::npos) << line;
    EXPECT_NE(line.find("; the default physics settings are used"), std::string::npos) << line;
}

TEST_F(BootTest, WhatKeepsTheGameFromStartingIsSaid) {
    const std::string noData = FANUS_SOURCE_DIR "/tests/app/no-such-folder";
    EXPECT_FALSE(Run(noData));
    EXPECT_EQ(error, "no data folder at '" + noData + "'");

    EXPECT_FALSE(Run(FANUS_SOURCE_DIR "/tests/app/fixtures"));  // no build list
    EXPECT_EQ(error.rfind("cannot load the game scene", 0), 0u) << error;

    EXPECT_FALSE(Run(FANUS_SOURCE_DIR "/data", "/proc/no-such-dir/save.db"));
    EXPECT_EQ(error, "cannot open the save store at '/proc/no-such-dir/save.db'");
    EXPECT_TRUE(e.RootObjects().empty());  // nothing was built
}

}  // namespace
