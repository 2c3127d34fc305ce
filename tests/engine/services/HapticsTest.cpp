/*
 * Plays haptic presets through the static functions and compares what comes out, in one test with
 * the recording backend and in the other with the default one, which writes a log line per preset.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/services/Haptics.h"

namespace engine {
namespace {

// The logging test pairs this array with its names by index, so a preset added or moved here must
// change there too.
constexpr HapticPreset kAll[] = {HapticPreset::Selection,    HapticPreset::Success,
                                 HapticPreset::Failure,      HapticPreset::LightImpact,
                                 HapticPreset::MediumImpact, HapticPreset::HeavyImpact,
                                 HapticPreset::RigidImpact,  HapticPreset::SoftImpact};

TEST(HapticsTest, EveryPresetReachesTheRecorderInOrder) {
    Engine e(EngineOptions{.consoleLog = false});
    // Recording is switched on before the first play, since rec must hold the whole sequence.
    RecordingHaptics& rec = e.GetService<Haptics>().Record();
    for (HapticPreset p : kAll) Haptics::PlayPreset(p);
    Haptics::Play(HapticPreset::Selection);
    std::vector<HapticPreset> want(std::begin(kAll), std::end(kAll));
    want.push_back(HapticPreset::Selection);
    EXPECT_EQ(rec.played, want);
}

TEST(HapticsTest, TheDefaultBackendLogsEachPresetByName) {
    Engine e(EngineOptions{.consoleLog = false});
    auto& log = e.log.AddSink<RecordingSink>();
    const char* names[] = {"Selection",    "Success",     "Failure",     "LightImpact",
                           "MediumImpact", "HeavyImpact", "RigidImpact", "SoftImpact"};
    for (HapticPreset p : kAll) Haptics::PlayPreset(p);
    // Stops the test on a wrong count, as the loop below indexes the entries by position.
    ASSERT_EQ(log.entries().size(), std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(log.entries()[i].level, LogLevel::Info);
        EXPECT_EQ(log.entries()[i].text, std::string("Haptic: ") + names[i]);
    }
}

}  // namespace
}  // namespace engine
