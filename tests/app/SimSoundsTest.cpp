// What the road sounds like to a player: the clips a bot's level starts, in order, as the audio
// output sees them.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Sim.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "tests/app/TempSave.h"

namespace {

using fanus::app::SimOptions;
using fanus::app::SimResult;
using fanus::app::Simulate;

// The road as it sounds to a player on a device: every moment of a level played by the bot
// starts its clip, the coins in the glass at a pitch that climbs from 1 by 0.1 to 2 and over.
TEST(SimSounds, EveryMomentOfTheRoadIsHeard) {
    apptest::TempSave save("sim_heard");
    SimOptions o;
    o.dataDir = FANUS_SOURCE_DIR "/data";
    o.savePath = save.path();
    o.levels = 1;
    o.driver = SimOptions::Driver::Bot;
    // The engine and its output end with the run: what starts is kept here.
    struct Heard : engine::AudioOutput {
        explicit Heard(std::vector<std::pair<std::string, float>>& s) : starts(s) {}
        void Start(engine::VoiceId, const engine::AudioClipPtr& clip,
                   const engine::VoiceSettings& settings) override {
            starts.emplace_back(clip ? clip->name() : "", settings.pitch);
        }
        void Change(engine::VoiceId, const engine::VoiceSettings&) override {}
        void Stop(engine::VoiceId) override {}
        void SetListenerVolume(float) override {}
        bool needsSamples() const override { return true; }
        std::vector<std::pair<std::string, float>>& starts;
    };
    std::vector<std::pair<std::string, float>> starts;
    o.prepare = [&](engine::Engine& e) {
        e.GetService<engine::AudioSystem>().SetOutput(std::make_unique<Heard>(starts));
    };
    SimResult r = Simulate(o);
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(r.levels.size(), 1u);
    ASSERT_GE(r.levels[0].fanus, 2) << "the jar was replaced";
    std::map<std::string, int> count;
    std::vector<float> glass;
    for (const auto& [clip, pitch] : starts) {
        ++count[clip];
        if (clip == "sounds/coin_glass.json") glass.push_back(pitch);
    }
    for (const char* clip :
         {"music/game.json", "sounds/coin.json", "sounds/coin_glass.json", "sounds/table_join.json",
          "sounds/door_positive.json", "sounds/pile_release.json", "sounds/jar_replaced.json",
          "sounds/win.json", "sounds/button.json"})
        EXPECT_GT(count[clip], 0) << clip << " was not heard";
    EXPECT_EQ(count["sounds/pile_release.json"], 3) << "one release a pile";
    // (A second jar within a chime and a second of the first is not doubled, as no effect is.)
    // A clink a coin that lands; the piles' arithmetic plays coin sounds of its own.
    EXPECT_GE(count["sounds/coin_glass.json"], 50);
    EXPECT_LE(count["sounds/coin_glass.json"],
              count["sounds/coin.json"] + count["sounds/paper.json"]);
    ASSERT_GE(glass.size(), 12u);
    for (size_t i = 0; i < 11; ++i) EXPECT_NEAR(glass[i], 1.0f + 0.1f * float(i), 1e-4f) << i;
    EXPECT_NEAR(glass[11], 1.0f, 1e-4f) << "from the start again past the top";
    for (float pitch : glass) EXPECT_LE(pitch, 2.0f + 1e-4f);
}

}  // namespace
