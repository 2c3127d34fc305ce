#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"

namespace physicstest {
namespace {

using engine::SceneObject;

constexpr float kRadius = 0.4f, kHeight = 0.8f;

// Where the coins hang: loose in the world, below the jar, or beside the glass on the object that
// holds it (as a fanus holds its caught coins).
enum class CoinsUnder { World, Jar, Holder };

struct JarCase {
    const char* label;
    bool jarHasBody;  // else a collider moved by its transform
    CoinsUnder coinsUnder;
    bool freeze;
};

class CarriedCoins : public PhysicsFixture, public ::testing::WithParamInterface<JarCase> {
protected:
    // Held still while the coins land, then carried by a runner that starts at 7 m/s at once,
    // steers from side to side and jumps 1 m.
    static Vec3 JarAt(float t) {
        if (t < 0.4f) return {0, 1, 0};
        t -= 0.4f;
        float y = 1.0f;
        if (t > 1.0f) y += std::min(t - 1.0f, 0.5f) * 2.0f - std::max(t - 1.5f, 0.0f) * 2.0f;
        return {std::sin(t * 2.5f), std::max(y, 1.0f), 7.0f * t};
    }
    static Vec3 Inside(const SceneObject& jar, const SceneObject& coin) {
        return jar.transform().InverseTransformPoint(coin.transform().position());
    }
};

// Coins dropped into a carried jar stay in it while it runs, steers and jumps; disabling the
// jar's collider lets them fall out, still moving on with the jar's speed.
TEST_P(CarriedCoins, StayInAMovingJarAndPourOutWhenItsColliderIsDisabled) {
    const JarCase& c = GetParam();
    SceneObject& jar = Object("Fanus", JarAt(0));
    if (c.jarHasBody) Body(jar, true);
    const bool held = c.coinsUnder == CoinsUnder::Holder;
    SceneObject& glassObject = held ? Object("Glass", JarAt(0), &jar.transform()) : jar;
    SceneObject& coinParent = held ? Object("Caught", JarAt(0), &jar.transform()) : jar;
    auto& glass = glassObject.AddComponent<engine::MeshCollider>();
    glass.radius = kRadius;
    glass.height = kHeight;
    glass.thickness = 0.1f;
    engine::Random rng(3);
    std::vector<SceneObject*> coins;
    std::vector<engine::Rigidbody*> bodies;
    for (int i = 0; i < 24; ++i) {
        SceneObject& coin =
            Object("Coin" + std::to_string(i), {0, 0, 0},
                   c.coinsUnder == CoinsUnder::World ? nullptr : &coinParent.transform());
        const float a = 2.4f * float(i);
        coin.transform().SetPosition(jar.transform().TransformPoint(
            {0.2f * std::cos(a), 0.1f + 0.03f * float(i), 0.2f * std::sin(a)}));
        coin.transform().SetRotation(engine::math::Euler(rng.Range(-10.0f, 10.0f), 0, 0));
        Box(coin, {0.15f, 0.02f, 0.15f});
        auto& rb = Body(coin, false, 0.05f);
        rb.freezeWhenSettled = c.freeze;
        rb.collisionDetectionMode = engine::CollisionDetectionMode::Continuous;
        coins.push_back(&coin);
        bodies.push_back(&rb);
    }
    auto& watched = Log(*coins[0]);
    for (int step = 1; step <= 170; ++step) {
        jar.transform().SetPosition(JarAt(float(step) * 0.02f));
        Steps(1);
    }
    for (SceneObject* coin : coins) {
        const Vec3 p = Inside(jar, *coin);
        EXPECT_LT(std::hypot(p.x, p.z), kRadius) << c.label << " " << coin->name;
        EXPECT_GT(p.y, -0.01f) << c.label << " " << coin->name;
        EXPECT_LT(p.y, kHeight) << c.label << " " << coin->name;
    }
    EXPECT_NEAR(bodies[0]->velocity().z, 7.0f, 0.5f) << c.label;
    if (c.freeze) {
        EXPECT_GT(world().SettledCount(), 12) << c.label;
    }
    // The first coin met the jar's floor: the contact is told in world space.
    ASSERT_GE(Count("Coin0 CollisionEnter " + glassObject.name), 1) << c.label;
    ASSERT_FALSE(watched.collisions.empty());
    const engine::Collision& hit = watched.collisions.front();
    ASSERT_FALSE(hit.contacts.empty());
    // (made while the jar stood still at (0, 1, 0))
    const Vec3 point = hit.contacts[0].point;
    EXPECT_LT(std::hypot(point.x, point.z), kRadius) << c.label;
    EXPECT_NEAR(point.y, 1.0f, 0.03f) << c.label;
    EXPECT_NEAR(hit.normal.y, 1.0f, 0.05f) << c.label;

    glass.SetEnabled(false);
    for (int step = 171; step <= 220; ++step) {
        jar.transform().SetPosition(JarAt(float(step) * 0.02f));
        Steps(1);
    }
    for (size_t i = 0; i < coins.size(); ++i) {
        EXPECT_LT(Inside(jar, *coins[i]).y, -1.0f) << c.label << " " << coins[i]->name;
        // still going on with the jar, on their own speed or taken along below it
        EXPECT_NEAR(coins[i]->transform().position().z, jar.transform().position().z, 1.0f)
            << c.label << " " << coins[i]->name;
        EXPECT_FALSE(bodies[i]->IsSettled());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Physics, CarriedCoins,
    ::testing::Values(
        JarCase{"kinematic jar, loose coins", true, CoinsUnder::World, false},
        JarCase{"kinematic jar, coins below it, frozen when settled", true, CoinsUnder::Jar, true},
        JarCase{"moved collider, coins below it", false, CoinsUnder::Jar, false},
        JarCase{"moved collider, loose coins, frozen when settled", false, CoinsUnder::World, true},
        JarCase{"moved holder, coins beside its glass, frozen when settled", false,
                CoinsUnder::Holder, true}),
    [](const auto& p) { return std::string("Case") + std::to_string(p.index); });

// Moves its object forward every frame, at a speed that builds up to 7 m/s over two seconds.
class Runner : public engine::Component {
public:
    float speed = 0.0f;
    bool running = false;
    void Update() override {
        if (!running) return;
        const float dt = engine().time.deltaTime;
        speed = std::min(speed + 3.5f * dt, 7.0f);
        transform().SetPosition(transform().position() + Vec3(0, 0, speed * dt));
    }
};

// A glass on a running fanus, 24 coins dropped in a spiral above its floor, each frozen once it
// has settled; with logContacts their contacts go to the fixture's lines.
struct CarriedPile {
    SceneObject& fanus;
    Runner& runner;
    SceneObject& glass;
    std::vector<engine::Rigidbody*> coins;
};

CarriedPile MakeCarriedPile(PhysicsFixture& f, bool logContacts) {
    SceneObject& fanus = f.Object("Fanus", {0, 1, 0});
    auto& runner = fanus.AddComponent<Runner>();
    SceneObject& glassObject = f.Object("Glass", {0, 1, 0}, &fanus.transform());
    auto& glass = glassObject.AddComponent<engine::MeshCollider>();
    glass.radius = kRadius;
    glass.height = kHeight;
    glass.thickness = 0.1f;
    CarriedPile pile{fanus, runner, glassObject, {}};
    for (int i = 0; i < 24; ++i) {
        const float a = 2.4f * float(i);
        SceneObject& coin =
            f.Object("Coin" + std::to_string(i),
                     {0.2f * std::cos(a), 1.1f + 0.03f * float(i), 0.2f * std::sin(a)});
        f.Box(coin, {0.15f, 0.02f, 0.15f});
        auto& rb = f.Body(coin, false, 0.05f);
        rb.freezeWhenSettled = true;
        if (logContacts) f.Log(coin);
        pile.coins.push_back(&rb);
    }
    return pile;
}

// A runner moving its fanus every frame at 60 frames a second gives each 50 Hz physics step one
// or two frames of motion. The pile settled in the glass stays frozen all the way, moves at the
// runner's speed, keeps its contacts and is never rebuilt.
TEST_F(PhysicsFixture, APileCarriedAtSixtyFramesASecondStaysFrozen) {
    auto [fanus, runner, glassObject, bodies] = MakeCarriedPile(*this, true);
    // The coins land and settle while the runner gets up to speed.
    runner.running = true;
    const auto frame = [&] { engine.Step(1.0 / 60.0); };
    for (int i = 0; i < 150; ++i) frame();
    const int settled = world().SettledCount();
    ASSERT_GE(settled, 12);
    const uint64_t builds = world().BuildCount();
    lines.clear();
    for (int i = 0; i < 120; ++i) {
        frame();
        ASSERT_GE(world().SettledCount(), settled) << "frame " << i;
        for (engine::Rigidbody* rb : bodies) {
            if (rb->IsSettled()) {
                EXPECT_NEAR(rb->velocity().z, 7.0f, 0.25f) << "frame " << i;
            }
        }
    }
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("CollisionExit"), std::string::npos) << line;
    EXPECT_EQ(world().BuildCount(), builds);
    // Loose coins move in the physics steps only, to where the glass was when the step began:
    // look once the runner has stopped and a step has caught up with it.
    runner.running = false;
    const double stopped = engine.time.fixedTime;
    while (engine.time.fixedTime == stopped) frame();
    for (engine::Rigidbody* rb : bodies) {
        const Vec3 p = glassObject.transform().InverseTransformPoint(rb->transform().position());
        EXPECT_LT(std::hypot(p.x, p.z), kRadius);
        EXPECT_GT(p.y, -0.01f);
    }
}

// A frozen pile holds (as friction would) through the hardest swerve the runner can make, felt
// at most half a g sideways, and thaws when the jar itself tips further than a coin can lie.
TEST_F(PhysicsFixture, AFrozenPileRidesOutASwerveAndThawsWhenTheJarTips) {
    auto [fanus, runner, glassObject, bodies] = MakeCarriedPile(*this, false);
    runner.running = true;
    const auto frame = [&] { engine.Step(1.0 / 60.0); };
    for (int i = 0; i < 150; ++i) frame();
    const int settled = world().SettledCount();
    ASSERT_GE(settled, 12);
    // Two metres a second sideways from one frame to the next, and back.
    for (int i = 0; i < 12; ++i) {
        fanus.transform().SetPosition(fanus.transform().position() +
                                      Vec3(i < 6 ? 2.0f / 60.0f : 0.0f, 0, 0));
        frame();
        EXPECT_GE(world().SettledCount(), settled) << "frame " << i;
    }
    glassObject.transform().SetLocalEulerAngles({0, 0, 35});
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(world().SettledCount(), 0);
}

// A fanus as the game carries one: a kinematic glass on a holder that runs at 7 m/s and steers
// from side to side, with the coins it catches below the holder.
struct RunningFanus {
    SceneObject& holder;
    SceneObject& glass;
    static Vec3 At(int step) {
        const float t = 0.02f * float(step);
        return {0.8f * std::sin(1.5f * t), 1.0f, 7.0f * t};
    }
};

RunningFanus MakeRunningFanus(PhysicsFixture& f) {
    SceneObject& holder = f.Object("Fanus", RunningFanus::At(0));
    SceneObject& glass = f.Object("Glass", RunningFanus::At(0), &holder.transform());
    f.Body(glass, true);
    auto& mesh = glass.AddComponent<engine::MeshCollider>();
    mesh.radius = 0.5f;
    mesh.height = 1.1f;
    mesh.thickness = 0.08f;
    return {holder, glass};
}

engine::Rigidbody& CaughtCoin(PhysicsFixture& f, RunningFanus& fanus, const std::string& name,
                              Vec3 local) {
    SceneObject& coin = f.Object(name, {0, 0, 0}, &fanus.holder.transform());
    coin.transform().SetLocalPosition(local);
    f.Box(coin, {0.2f, 0.2f, 0.03f});
    auto& rb = f.Body(coin, false, 0.05f);
    rb.collisionDetectionMode = engine::CollisionDetectionMode::Continuous;
    rb.freezeWhenSettled = true;
    return rb;
}

// Coins land in a running jar as the game throws them in, falling fast and spinning from their
// jump: each comes to rest on the pile and freezes within a second of the last one's landing,
// inside the glass and above its floor (none passes through the floor beside a coin it touches),
// and the pile still thaws and slides when the jar tips.
TEST_F(PhysicsFixture, SpinningCoinsLandingInARunningJarComeToRestAndThawWhenItTips) {
    RunningFanus fanus = MakeRunningFanus(*this);
    engine::Random rng(5);
    std::vector<engine::Rigidbody*> coins;
    int step = 0;
    const auto run = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            fanus.holder.transform().SetPosition(RunningFanus::At(++step));
            Steps(1);
        }
    };
    for (int i = 0; i < 30; ++i) {
        const float a = 2.4f * float(i);
        auto& rb = CaughtCoin(*this, fanus, "Coin" + std::to_string(i),
                              {0.25f * std::cos(a), 0.9f, 0.25f * std::sin(a)});
        rb.transform().SetRotation(rng.Rotation());
        rb.SetVelocity({0, -4, 0});
        rb.SetAngularVelocity(rng.OnUnitSphere() * 25.0f);
        coins.push_back(&rb);
        run(2);
    }
    run(50);
    EXPECT_EQ(world().SettledCount(), 30);
    const auto inside = [&](const char* when) {
        for (engine::Rigidbody* rb : coins) {
            const Vec3 p =
                fanus.glass.transform().InverseTransformPoint(rb->transform().position());
            EXPECT_LT(std::hypot(p.x, p.z), 0.5f) << when << " " << rb->name();
            EXPECT_GT(p.y, 0.0f) << when << " " << rb->name();
            EXPECT_LT(p.y, 0.6f) << when << " " << rb->name();
        }
    };
    inside("frozen");
    for (int i = 1; i <= 8; ++i) {
        fanus.holder.transform().SetRotation(engine::math::Euler(0, 0, 5.0f * float(i)));
        run(1);
    }
    EXPECT_EQ(world().SettledCount(), 0);
    run(25);
    inside("tipped");
}

// A coin in a running jar whose scale changes (it grows into a new fanus) is built anew at every
// step of it, and keeps its place in the jar and the jar's speed: it does not gain the jar's
// speed again with each rebuild and fly out.
TEST_F(PhysicsFixture, ACoinGrowingInARunningJarKeepsItsPlaceAndSpeed) {
    RunningFanus fanus = MakeRunningFanus(*this);
    auto& coin = CaughtCoin(*this, fanus, "Coin", {0, 0.1f, 0});
    int step = 0;
    const auto run = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            fanus.holder.transform().SetPosition(RunningFanus::At(++step));
            Steps(1);
        }
    };
    coin.transform().SetLocalEulerAngles({90, 0, 0});
    run(40);
    ASSERT_TRUE(coin.IsSettled());
    const uint64_t builds = world().BuildCount();
    for (int i = 1; i <= 10; ++i) {
        coin.transform().SetLocalScale(Vec3(1.0f + 0.02f * float(i)));
        run(1);
        EXPECT_NEAR(coin.velocity().z, 7.0f, 1.0f) << "step " << i;
        const Vec3 p = fanus.glass.transform().InverseTransformPoint(coin.transform().position());
        EXPECT_LT(std::hypot(p.x, p.z), 0.1f) << "step " << i;
        EXPECT_NEAR(p.y, 0.015f, 0.01f) << "step " << i;
    }
    EXPECT_GE(world().BuildCount(), builds + 10);
}

// Swept tests keep small fast coins from passing through a thin track or a standing jar's wall.
TEST_F(PhysicsFixture, FastCoinsDoNotTunnel) {
    SceneObject& track = Object("track", {0, -0.05f, 0});
    Box(track, {20, 0.1f, 20});
    SceneObject& jar = Object("jar", {5, 0, 0});
    auto& glass = jar.AddComponent<engine::MeshCollider>();
    glass.radius = kRadius;
    glass.height = kHeight;
    glass.thickness = 0.1f;
    struct Shot {
        const char* label;
        Vec3 from, velocity;
    };
    const Shot shots[] = {
        {"down onto the track", {0, 3, 0}, {0, -40, 0}},
        {"across the jar into its wall", {5, 0.4f, 0}, {30, 0, 0}},
    };
    for (const Shot& shot : shots) {
        SceneObject& coin = Object("coin", shot.from);
        Box(coin, {0.15f, 0.02f, 0.15f});
        auto& rb = Body(coin, false, 0.05f);
        rb.collisionDetectionMode = engine::CollisionDetectionMode::Continuous;
        rb.SetVelocity(shot.velocity);
        Steps(30);
        const Vec3 p = coin.transform().position();
        EXPECT_GT(p.y, 0.0f) << shot.label;
        if (shot.velocity.x > 0) {
            EXPECT_LT(std::hypot(p.x - 5.0f, p.z), kRadius) << shot.label;
        }
        engine.DestroyImmediate(coin);
    }
}

// Queries see what a moving jar carries, where it is in the world.
TEST_F(PhysicsFixture, QueriesFindCoinsCarriedInAJar) {
    SceneObject& jar = Object("Fanus", {0, 1, 0});
    Body(jar, true);
    auto& glass = jar.AddComponent<engine::MeshCollider>();
    glass.radius = kRadius;
    glass.height = kHeight;
    SceneObject& coin = Object("Coin", {0, 1.05f, 0});
    Box(coin, {0.15f, 0.02f, 0.15f});
    Body(coin, false, 0.05f);
    for (int step = 1; step <= 25; ++step) {
        jar.transform().SetPosition({0, 1, 7.0f * 0.02f * float(step)});
        Steps(1);
    }
    const Vec3 at = coin.transform().position();
    EXPECT_GT(at.z, 3.0f);  // carried along, if a little behind its jar
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast(at + Vec3(0, 0.5f, 0), {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider->name(), "Coin");
    EXPECT_NEAR(hit.point.y, at.y + 0.01f, 0.01f);
    EXPECT_NEAR(hit.point.z, at.z, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
    std::vector<std::string> names;
    for (auto* c : engine::Physics::OverlapSphere(at + Vec3(0, 0.03f, 0), 0.025f))
        names.push_back(c->name());
    EXPECT_EQ(names, std::vector<std::string>{"Coin"});
    names.clear();
    for (auto* c : engine::Physics::OverlapBox(at + Vec3(0, 0.03f, 0), Vec3(0.025f),
                                               engine::math::Euler(0, 30, 0)))
        names.push_back(c->name());
    EXPECT_EQ(names, std::vector<std::string>{"Coin"});
    const auto below = engine::Physics::RaycastAll(at + Vec3(0, 0.5f, 0), {0, -1, 0}, 1.0f);
    ASSERT_FALSE(below.empty());
    EXPECT_EQ(below.front().collider->name(), "Coin");
    EXPECT_NEAR(below.front().point.y, at.y + 0.01f, 0.01f);
}

}  // namespace
}  // namespace physicstest
