// Many levels through the bot, in one process: what the engine holds as a level starts does not
// grow with the levels played. The levels past the catalogue's end are drawn at random, and what
// waits in the object pool depends on the levels before, so like is compared with like: for each
// level record played both early (from level 20 on) and late (the last levels), the objects
// (those waiting in the pool aside), the active ones and the tweens of its late starts are
// as many as of its early ones (by their medians); the pool's objects of the late levels reach no
// higher than those of the levels before (with a little slack), the tween capacity is the same,
// and the resident memory is within a tenth of what it was at level 20 and has stopped growing.
// FANUS_SOAK_LEVELS sets how many levels (CI: 100; 200 for a full soak).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/Sim.h"
#include "tests/app/TempSave.h"

namespace {

using fanus::app::SimLevel;
using fanus::app::SimStats;

struct Range {
    int high = 0;
    void Add(int v) { high = std::max(high, v); }
};

int Median(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Window {
    // By record: the objects outside the pool, the active ones and the tweens.
    std::map<std::string, std::vector<int>> outside, active, tweens;
    Range pooled, waiting;
    void Add(const SimLevel& l) {
        const SimStats& s = *l.stats;
        outside[l.record].push_back(s.objects - s.inPool);
        active[l.record].push_back(s.active);
        tweens[l.record].push_back(s.tweens);
        pooled.Add(s.pooled);
        waiting.Add(s.poolWaiting);
    }
};

// A little above what the earlier levels reached: what waits in the pool depends on the levels
// played before, and its peak over a few dozen levels wanders.
int Slack(int early) {
    return early + early * 15 / 100 + 8;
}

TEST(Soak, WhatTheEngineHoldsDoesNotGrowWithTheLevelsPlayed) {
    const char* given = std::getenv("FANUS_SOAK_LEVELS");
    const int levels = given != nullptr && *given != '\0' ? std::atoi(given) : 100;
    ASSERT_GE(levels, 100) << "a soak compares levels 20 to 59 with the last 40";
    apptest::TempSave save("soak");
    fanus::app::SimOptions o;
    o.dataDir = FANUS_SOURCE_DIR "/data";
    o.savePath = save.path();
    o.levels = levels;
    o.stats = true;
    const fanus::app::SimResult r = fanus::app::Simulate(o);
    ASSERT_TRUE(r.ok()) << r.error;
    ASSERT_EQ(static_cast<int>(r.levels.size()), levels);
    for (const SimLevel& l : r.levels) ASSERT_TRUE(l.stats) << "level " << l.index;

    const int span = 40;
    Window early, before, late;
    for (int i = 20; i < 20 + span; ++i) early.Add(r.levels[size_t(i)]);
    for (int i = 0; i < levels - span; ++i) before.Add(r.levels[size_t(i)]);
    for (int i = levels - span; i < levels; ++i) late.Add(r.levels[size_t(i)]);
    int compared = 0;
    for (const auto& [record, outside] : late.outside) {
        if (!early.outside.contains(record)) continue;
        ++compared;
        SCOPED_TRACE(record);
        // Medians: now and then a coin is still on its way into the pool as a level starts.
        EXPECT_NEAR(Median(outside), Median(early.outside[record]), 2);
        EXPECT_NEAR(Median(late.active[record]), Median(early.active[record]), 2);
        EXPECT_LE(Median(late.tweens[record]), Median(early.tweens[record]) + 1);
    }
    EXPECT_GE(compared, 3) << "too few level records were played both early and late";
    EXPECT_LE(late.pooled.high, Slack(before.pooled.high));
    EXPECT_LE(late.waiting.high, Slack(before.waiting.high));

    const SimStats& at20 = *r.levels[20].stats;
    const SimStats& middle = *r.levels[size_t(levels - span)].stats;
    const SimStats& last = *r.levels.back().stats;
    EXPECT_EQ(last.tweenCapacity, at20.tweenCapacity);
    if (last.residentKb > 0) {
        EXPECT_LE(last.residentKb, at20.residentKb + at20.residentKb / 10);
        // Settled: the late levels add next to nothing.
        EXPECT_LE(last.residentKb, middle.residentKb + middle.residentKb / 50);
    }
    std::printf("as level 20 starts, 20 levels played:\n%s\nas level %d starts:\n%s\n",
                fanus::app::FormatStats(at20).c_str(), levels - 1,
                fanus::app::FormatStats(last).c_str());
}

}  // namespace
