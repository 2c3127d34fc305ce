/*
 * Tests the component that plays a tween described by data. Objects are written as JSON, loaded as
 * a template and instantiated, and the engine is then stepped in quarter seconds while transforms
 * are compared. The first two tests cover the component's life: playing on enable, stopping on
 * disable, and one animation starting another through a wired event. The last test changes the
 * fields of a live component, whose next Play uses the new values.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Template.h"
#include "engine/tween/TweenAnimation.h"

namespace {

using engine::SceneObject;
using engine::TweenAnimation;
using engine::Vec3;

class TweenAnimationTest : public ::testing::Test {
protected:
    engine::Engine engine{engine::EngineOptions{.consoleLog = false}};
    // Must stay below engine, because members are initialised in the order of declaration and the
    // sink is added to that engine's log.
    engine::RecordingSink& log = engine.log.AddSink<engine::RecordingSink>();

    // Can return null: the checks inside do not end the test, since a fatal gtest assertion needs
    // a function returning void. Callers assert the pointer before using it.
    SceneObject* Load(const char* json) {
        engine.GetService<engine::AssetDatabase>().AddFile("anim.json", json);
        SceneObject* o = engine::Instantiate(engine::Template::Load("anim.json"));
        EXPECT_NE(o, nullptr);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
        return o;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(0.25);
    }
};

// The end is relative: from y = 1 it rises by 2 to 3 in 0.5 s, so y is 2 after one frame, 3 after
// two, and 2 again on the way down after three.
TEST_F(TweenAnimationTest, AnAuthoredBobPlaysWhileEnabledAndStartsAgainOnEnable) {
    SceneObject* pile = Load(R"({
        "name": "Pile", "transform": {"position": [0, 1, 0]},
        "components": [{"type": "TweenAnimation", "animationType": "LocalMove",
                        "endValue": [0, 2, 0], "isRelative": true, "duration": 0.5,
                        "ease": "Linear", "loops": -1, "loopType": "Yoyo"}]
    })");
    ASSERT_NE(pile, nullptr);
    engine::Transform& t = pile->transform();
    Frames(1);
    EXPECT_EQ(t.localPosition(), Vec3(0, 2, 0));
    Frames(2);
    EXPECT_EQ(t.localPosition(), Vec3(0, 2, 0)) << "up and back down, then up again";

    pile->SetActive(false);  // despawned into a pool, say
    // Disabling stops the tween instead of pausing it; enabling makes a new one that reads its
    // start afresh.
    EXPECT_FALSE(pile->GetComponent<TweenAnimation>()->IsPlaying());
    Frames(1);
    EXPECT_EQ(t.localPosition(), Vec3(0, 2, 0));

    t.SetLocalPosition({0, 0, 0});
    pile->SetActive(true);
    Frames(2);
    EXPECT_EQ(t.localPosition(), Vec3(0, 2, 0)) << "relative to where it stood when enabled";

    // Stopping the tweens of the transform stops the animation.
    EXPECT_EQ(engine::tween::Kill(t), 1);
    EXPECT_FALSE(pile->GetComponent<TweenAnimation>()->IsPlaying());
}

// The end of the first animation calls Play on the child, whose autoPlay is off, so nothing but
// the event can start it.
TEST_F(TweenAnimationTest, CompletionRaisesTheWiredEventAndPlayIsCallableFromData) {
    SceneObject* root = Load(R"({
        "name": "Root",
        "components": [{"type": "TweenAnimation", "animationType": "Scale", "endValue": [2, 2, 2],
                        "duration": 0.5, "ease": "Linear",
                        "onComplete": [{"target": {"ref": "next"}, "component": "TweenAnimation",
                                        "method": "Play"}]}],
        "children": [{"id": "next", "name": "Next",
                      "components": [{"type": "TweenAnimation", "animationType": "LocalAxisAdd",
                                      "endValue": [0, 90, 0], "duration": 0.5, "ease": "Linear",
                                      "autoPlay": false}]}]
    })");
    ASSERT_NE(root, nullptr);
    engine::Transform& child = *root->transform().GetChild(0);
    auto* second = child.sceneObject().GetComponent<TweenAnimation>();
    Frames(1);
    EXPECT_EQ(root->transform().localScale(), Vec3(1.5f));
    EXPECT_FALSE(second->IsPlaying()) << "autoPlay off";
    Frames(1);
    EXPECT_EQ(root->transform().localScale(), Vec3(2.0f));
    // Already playing in the frame that completed the first animation, without a further step.
    EXPECT_TRUE(second->IsPlaying());
    Frames(2);
    EXPECT_LT(engine::math::Angle(child.localRotation(), engine::math::Euler(0, 90, 0)), 1e-2f);
}

// With isFrom the end value becomes the start: z jumps to 4 and returns to 0. A quarter of the way
// back is 4 - 4 * 0.25 = 3.
TEST_F(TweenAnimationTest, FromCurvesAndPunches) {
    SceneObject* o = Load(R"({
        "name": "Door",
        "components": [{"type": "TweenAnimation", "animationType": "LocalMove",
                        "endValue": [0, 0, 4], "isFrom": true, "duration": 1,
                        "curve": [{"time": 0, "value": 0}, {"time": 1, "value": 1,
                                   "inTangent": 2}]}]
    })");
    ASSERT_NE(o, nullptr);
    engine::Transform& t = o->transform();
    EXPECT_EQ(t.localPosition(), Vec3(0, 0, 4)) << "a from tween shows its start at once";
    Frames(2);
    // Hermite with slopes 0 and 2 at u = 0.5: 0.5 - 0.25 = 0.25 of the way.
    EXPECT_NEAR(t.localPosition().z, 3.0f, 1e-5f);
    Frames(2);
    EXPECT_EQ(t.localPosition(), Vec3(0, 0, 0));

    auto* anim = o->GetComponent<TweenAnimation>();
    // The earlier animation is over, so the fields can be changed freely; Play builds a new tween
    // from them.
    anim->animationType = engine::TweenAnimationType::PunchScale;
    anim->endValue = {0.5f, 0.5f, 0.5f};
    anim->duration = 0;
    anim->Play();
    EXPECT_FALSE(anim->IsPlaying()) << "a punch without duration makes no tween";
    anim->duration = 0.5f;
    anim->Play();
    // No frame runs between Play and here, so completing must bring the scale back to its start
    // without one.
    anim->Complete();
    EXPECT_EQ(t.localScale(), Vec3(1, 1, 1));
    EXPECT_FALSE(anim->IsPlaying());
}

}  // namespace
