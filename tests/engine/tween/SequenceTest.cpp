// Sequences (timelines of tweens played as one) and routines that await tweens.
#include <string>
#include <vector>

#include "TweenFixture.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/tween/Sequence.h"

namespace {

using engine::Ease;
using engine::LogLevel;
using engine::LoopType;
namespace tween = engine::tween;
using tweentest::TweenFixture;

using SequenceTest = TweenFixture;

// Linear easing makes x proportional to time, so expected positions can be read straight off the
// clock: to 4 in 1 s is one unit per quarter-second frame.
tween::Tween LinearX(engine::Transform& t, float end, float duration) {
    return tween::MoveX(t, end, duration).SetEase(Ease::Linear);
}

// PrependInterval moves what is already placed by 0.25 s. The x and y tweens therefore start at
// 0.25, z at 0.75, and the callback lands on 1.75, which is also the end of the sequence.
TEST_F(SequenceTest, AppendJoinInsertIntervalsAndCallbacksShareOneTimeline) {
    std::vector<std::string> calls;
    // The returned callback holds calls by reference and only the pointer of the text, so it must
    // be given text that lives on, such as a literal.
    auto note = [&](const char* what) { return [&calls, what] { calls.push_back(what); }; };
    tween::Sequence seq = tween::MakeSequence(tr);
    seq.Append(LinearX(tr, 4, 1).OnComplete(note("x")))
        .Join(tween::MoveY(tr, 2, 0.5f).SetEase(Ease::Linear))  // with x, from 0
        .AppendInterval(0.5f)
        .AppendCallback(note("call"))  // at 1.5
        .Insert(0.5f, tween::MoveZ(tr, 1, 0.5f).SetEase(Ease::Linear))
        .PrependInterval(0.25f)
        .OnComplete(note("sequence"));
    // 1 s of x, the 0.5 s interval and the 0.25 s put in front; the joined and inserted tweens lie
    // inside that span and add nothing.
    EXPECT_EQ(seq.duration(), 1.75f);
    EXPECT_TRUE(tween::IsTweening(tr));
    // The tweens inside do not count as active on their own; the manager sees just the sequence.
    EXPECT_EQ(tween::TweenManager::Current().ActiveCount(), 1);

    std::vector<engine::Vec3> path;
    for (int i = 0; i < 7; ++i) {
        Frames(1);
        path.push_back(tr.position());
    }
    EXPECT_EQ(path,
              (std::vector<engine::Vec3>{
                  {0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 2, 0.5f}, {4, 2, 1}, {4, 2, 1}, {4, 2, 1}}));
    // The callback and the end of the sequence fall in the same frame, and what lies on the
    // timeline is called before the sequence's own completion.
    EXPECT_EQ(calls, (std::vector<std::string>{"x", "call", "sequence"}));
    EXPECT_FALSE(seq.IsActive());
    EXPECT_FALSE(tween::IsTweening(tr));
}

TEST_F(SequenceTest, AnEasedSequenceShowsItsTweensEasedTime) {
    struct Case {
        bool eased;
        float x;  // half way through
    };
    for (const Case& c : {Case{false, 2}, Case{true, 1}}) {
        tr.SetPosition({0, 0, 0});
        tween::Sequence seq = tween::MakeSequence(tr).Append(LinearX(tr, 4, 1));
        if (c.eased) seq.SetEase(Ease::InQuad);
        Frames(2);
        EXPECT_EQ(tr.position().x, c.x) << (c.eased ? "InQuad" : "the default, Linear");
        Frames(2);
        EXPECT_EQ(tr.position().x, 4.0f);
    }
}

TEST_F(SequenceTest, LoopsOfASequenceRestartGoBackAndForthOrAddUp) {
    using XY = std::pair<float, float>;
    struct Case {
        LoopType type;
        std::vector<XY> path;  // every quarter second over two loops of a second
        int xCompletions;      // forward passes only
    };
    // Where one loop ends and the next begins, at the fourth sample, Restart already shows the
    // start again, Yoyo shows the far end, and Incremental goes on from it. Playing backwards over
    // the end of the x tween does not complete it again, hence 1 for Yoyo.
    const std::vector<Case> cases{
        {LoopType::Restart, {{1, 0}, {2, 0}, {2, 1}, {0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}, 2},
        {LoopType::Yoyo, {{1, 0}, {2, 0}, {2, 1}, {2, 2}, {2, 1}, {2, 0}, {1, 0}, {0, 0}}, 1},
        {LoopType::Incremental,
         {{1, 0}, {2, 0}, {2, 1}, {2, 2}, {3, 2}, {4, 2}, {4, 3}, {4, 4}},
         2},
    };
    for (const Case& c : cases) {
        tr.SetPosition({0, 0, 0});
        int xDone = 0, completed = 0;
        tween::MakeSequence(tr)
            .Append(LinearX(tr, 2, 0.5f).OnComplete([&] { ++xDone; }))
            .Append(tween::MoveY(tr, 2, 0.5f).SetEase(Ease::Linear))
            .SetLoops(2, c.type)
            .OnComplete([&] { ++completed; });
        std::vector<XY> path;
        for (int i = 0; i < 8; ++i) {
            Frames(1);
            path.emplace_back(tr.position().x, tr.position().y);
        }
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(xDone, c.xCompletions);
        // The sequence completes once after its last loop, not once per loop.
        EXPECT_EQ(completed, 1);
        EXPECT_FALSE(tween::IsTweening(tr));
    }
}

// After one frame x is 1. Killing without completing leaves it there and calls nothing; completing
// plays the rest of the timeline in order, so the inner completion and the callback come before
// the one of the sequence.
TEST_F(SequenceTest, KillWithAndWithoutCompletingPlaysOutOrStopsWhatIsInside) {
    for (bool complete : {false, true}) {
        tr.SetPosition({0, 0, 0});
        std::vector<std::string> calls;
        tween::Tween inner = LinearX(tr, 4, 1).OnComplete([&] { calls.push_back("inner"); });
        tween::Sequence seq = tween::MakeSequence(tr)
                                  .Append(inner)
                                  .AppendCallback([&] { calls.push_back("call"); })
                                  .OnComplete([&] { calls.push_back("sequence"); });
        Frames(1);
        inner.Kill(true);  // only its sequence stops it
        EXPECT_TRUE(log.Contains(LogLevel::Warning,
                                 "Tween: a tween inside a sequence stops with its sequence"));
        // The attempt above is refused, so the inner tween must still be alive for the real kill
        // that follows.
        EXPECT_TRUE(inner.IsActive());
        // Returns 1 because the sequence is what gets killed; the tween inside it is not counted
        // separately.
        EXPECT_EQ(tween::Kill(tr, complete), 1);
        EXPECT_EQ(tr.position().x, complete ? 4.0f : 1.0f);
        EXPECT_EQ(calls, complete ? (std::vector<std::string>{"inner", "call", "sequence"})
                                  : std::vector<std::string>{});
        EXPECT_FALSE(seq.IsActive());
        EXPECT_FALSE(inner.IsActive()) << "gone with its sequence";
        // Long enough to reach the end had anything gone on running.
        Frames(4);
        EXPECT_EQ(tr.position().x, complete ? 4.0f : 1.0f);
        EXPECT_EQ(calls.size(), complete ? 3u : 0u);
    }
}

// The sequence belongs to owner while its tweens move other objects. Losing one of those objects
// silences only its part; losing the owner stops the whole sequence with no completion.
TEST_F(SequenceTest, DestroyedTargetsStopTheirSequenceOrSitOutTheirPart) {
    engine::SceneObject& other = engine.CreateObject("Other");
    engine::SceneObject& owner = engine.CreateObject("Owner");
    int completed = 0;
    tween::MakeSequence(owner)
        .Append(LinearX(other.transform(), 4, 0.5f))
        .Join(LinearX(tr, 4, 1))
        .OnComplete([&] { ++completed; });
    Frames(1);
    engine.DestroyImmediate(other);
    Frames(3);
    EXPECT_EQ(tr.position().x, 4.0f) << "the rest plays on";
    EXPECT_EQ(completed, 1);

    tr.SetPosition({0, 0, 0});
    tween::MakeSequence(owner).Append(LinearX(tr, 4, 1)).OnComplete([&] { ++completed; });
    Frames(1);
    engine.DestroyImmediate(owner);
    Frames(4);
    // Still where the single frame before the destruction left it.
    EXPECT_EQ(tr.position().x, 1.0f);
    EXPECT_EQ(completed, 1);
    // Neither destruction is worth a log line: a target that goes away is an ordinary event.
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(SequenceTest, WhatCannotJoinASequenceIsRefusedWithAWarning) {
    engine::SceneObject& other = engine.CreateObject("Other");
    // Ten seconds is far more than the frames stepped here, so started and running are still in
    // progress when the cases use them.
    tween::Tween started = LinearX(other.transform(), 1, 10);
    tween::Sequence running = tween::MakeSequence(other).Append(LinearX(other.transform(), 2, 10));
    // One frame is what makes both of them count as started.
    Frames(1);
    struct Case {
        const char* warning;
        // Gets a fresh, empty sequence to act on. The first case ignores it and acts on the one
        // already running.
        std::function<void(tween::Sequence)> act;
    };
    const std::vector<Case> cases{
        {"Tween: a sequence that has started takes no more tweens",
         [&](tween::Sequence) { running.Append(LinearX(tr, 1, 1)); }},
        {"Tween: a tween that has started can't be put in a sequence",
         [&](tween::Sequence s) { s.Append(started); }},
        {"Tween: a sequence can't be put in a sequence",
         [&](tween::Sequence s) { s.Append(tween::MakeSequence(tr)); }},
        {"Tween: a tween can be in one sequence only",
         [&](tween::Sequence s) {
             // The tween is taken by another sequence first, so the second Append is the one
             // refused.
             tween::Tween t = LinearX(tr, 1, 1);
             tween::MakeSequence(tr).Append(t);
             s.Append(t);
         }},
    };
    for (const Case& c : cases) {
        log.Clear();
        tween::Sequence s = tween::MakeSequence(tr);
        c.act(s);
        // A refused tween must add nothing to the length of the sequence.
        EXPECT_EQ(s.duration(), 0.0f) << c.warning;
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning)) << c.warning;
    }
    EXPECT_EQ(running.duration(), 10.0f);
    EXPECT_TRUE(started.IsActive()) << "still runs on its own";

    // Loops a timeline cannot hold are bent to fit, with a word.
    log.Clear();
    // The endless tween counts for one play of 1 s and the other for two loops of 1 s, which makes
    // 3 s.
    tween::Sequence s = tween::MakeSequence(tr)
                            .Append(LinearX(tr, 1, 1).SetLoops(-1))
                            .Append(LinearX(tr, 1, 1).SetLoops(2, LoopType::Incremental));
    EXPECT_EQ(s.duration(), 3.0f);
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning,
                     "Tween: a tween inside a sequence can't loop without end; it plays once"));
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning,
                     "Tween: a tween inside a sequence can't loop incrementally; it restarts"));
}

// Awaits a tween, then a sequence, then a tween already gone, then one another component kills.
class Hopper : public engine::Component {
public:
    std::vector<std::string> journal;
    // Set by Run just before it waits, so that another component can reach the tween and kill it.
    tween::Tween killed;
    // The journal records the frame in which the routine goes on after each wait, so a wait that
    // ends one frame late changes the text. Run ends by itself after the last note.
    engine::Routine Run() {
        Note("start");
        co_await LinearX(transform(), 1, 0.5f);
        Note("moved");
        co_await tween::MakeSequence(transform())
            .Append(LinearX(transform(), 2, 0.25f))
            .AppendInterval(0.25f);
        Note("hopped");
        // An empty handle has no tween behind it, so the routine must go on at once, within the
        // same frame.
        co_await tween::Tween{};
        Note("nothing to wait for");
        killed = LinearX(transform(), 9, 10);
        // Left alone this would take 40 frames; only the kill can end it in time for the test.
        co_await killed;
        Note("stopped");
    }

private:
    void Note(const std::string& what) {
        journal.push_back(what + " " + std::to_string(engine().time.frameCount));
    }
};

class Killer : public engine::Component {
public:
    Hopper* hopper = nullptr;
    void Update() override {
        // Frame 6 comes after the routine has stored the tween in frame 4. The hopper pointer must
        // have been set by then.
        if (engine().time.frameCount == 6) hopper->killed.Kill();
    }
};

TEST_F(SequenceTest, RoutinesGoOnInTheFrameTheTweenTheyAwaitEnds) {
    Hopper& hopper = obj.AddComponent<Hopper>();
    engine.CreateObject("Killer").AddComponent<Killer>().hopper = &hopper;
    hopper.StartRoutine(hopper.Run());
    Frames(7);
    // The move of 0.5 s takes two frames, and so does the sequence of 0.25 + 0.25 s. The empty
    // wait costs none, and the kill in frame 6 resumes the routine in that same frame.
    EXPECT_EQ(hopper.journal, (std::vector<std::string>{"start 0", "moved 2", "hopped 4",
                                                        "nothing to wait for 4", "stopped 6"}));
    // A routine that has run to its end must not stay with the scheduler.
    EXPECT_EQ(engine.routines().count(), 0u);
}

}  // namespace
