/*
 * Checks the render side of the engine through its data instead of its pixels: primitive geometry,
 * draw matrices, the lists of drawables in RenderWorld, lights, materials, particles, animator
 * parameters and PNG files. Tests that need a scene create objects in their own Engine, change
 * component fields and then read back what the component or the world reports. Time moves when a
 * test calls Step, so ages and distances follow from the number of steps. Changes such as hiding
 * an object are expected to show at once, with no step in between.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/CountingNew.h"
#include "engine/core/Engine.h"
#include "engine/render/Animator.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/RgbaImage.h"

namespace engine {
namespace {

// The box a primitive must fill in its own unscaled space, given by its two opposite corners.
struct PrimitiveCase {
    PrimitiveType type;
    Vec3 min, max;
};

// Winding, normals and bounds are checked together because each can hide a fault in another. A
// shape with both its winding and its normals flipped would pass the winding check, and is caught
// by comparing the normals with the shape's centre.
TEST(MeshTest, PrimitivesHaveTheirSizesAndFaceOutwards) {
    const PrimitiveCase cases[] = {
        {PrimitiveType::Cube, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveType::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveType::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {PrimitiveType::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {PrimitiveType::Plane, {-5, 0, -5}, {5, 0, 5}},
        {PrimitiveType::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}},
        {PrimitiveType::GlassCylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {PrimitiveType::Disc, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
    };
    for (const auto& c : cases) {
        // Level 0 is the finest. Coarser levels must fill the same box, or a shape would change
        // size when its level of detail changes.
        for (int detail = 0; detail < Mesh::DetailLevels(c.type); ++detail) {
            SCOPED_TRACE(std::string(PrimitiveName(c.type)) + " at detail " +
                         std::to_string(detail));
            const Mesh& m = Mesh::Primitive(c.type, detail);
            ASSERT_FALSE(m.indices.empty());
            // The loop below reads three indices at a time, so a count that is not a multiple of
            // three must stop the test here.
            ASSERT_EQ(m.indices.size() % 3, 0u);
            EXPECT_EQ(m.positions.size(), m.normals.size());
            EXPECT_NEAR(math::Distance(m.boundsMin, c.min), 0.0f, 1e-4f);
            EXPECT_NEAR(math::Distance(m.boundsMax, c.max), 0.0f, 1e-4f);
            EXPECT_EQ(m.doubleSided, c.type == PrimitiveType::GlassCylinder);
            Vec3 centre = (m.boundsMin + m.boundsMax) * 0.5f;
            for (size_t i = 0; i < m.indices.size(); i += 3) {
                const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                           cc = m.positions[m.indices[i + 2]];
                ASSERT_LT(m.indices[i + 2], m.positions.size());
                // Counter-clockwise on screen from the front: in left-handed axes the edge cross
                // product points away from the viewer, into the surface.
                const Vec3 n = math::Cross(b - a, cc - a);
                const Vec3 outward = m.normals[m.indices[i]];
                // For example, a face with the normal (0, 0, -1) needs an edge cross product with
                // a positive z, which gives a negative dot product.
                ASSERT_LT(math::Dot(n, outward), 0.0f) << "triangle " << i / 3;
                // A plane or a quad has its centre in its own surface, so the centre cannot tell
                // which side is out.
                if (c.type != PrimitiveType::Plane && c.type != PrimitiveType::Quad) {
                    ASSERT_GE(math::Dot(outward, (a + b + cc) / 3.0f - centre), -1e-4f)
                        << "triangle " << i / 3;
                }
            }
            // Each level of a round primitive is cheaper and rougher than the one before.
            if (detail > 0) {
                const Mesh& finer = Mesh::Primitive(c.type, detail - 1);
                EXPECT_LT(m.indices.size(), finer.indices.size());
                EXPECT_GT(m.outlineGap, finer.outlineGap);
            }
        }
    }
}

// The level of detail for a radius on the screen: the coarsest whose outline keeps within the
// gap allowed (24, 16, 12 and 8 sides for a sphere, 16, 12 and 8 for a coin's cylinder).
TEST(MeshTest, TheCoarsestLevelWithinTheGapIsPicked) {
    // Flat faces gain nothing from more triangles, so the cube has one level. The disc starts at
    // 16 sides where the sphere starts at 24, hence one level fewer.
    EXPECT_EQ(Mesh::DetailLevels(PrimitiveType::Cube), 1);
    EXPECT_EQ(Mesh::DetailLevels(PrimitiveType::Sphere), 4);
    EXPECT_EQ(Mesh::DetailLevels(PrimitiveType::Disc), 3);
    // The gap is a fraction of the radius: the middle of a side of a 24-sided outline lies cos(pi
    // / 24) from the centre, about 0.0086 short of the circle.
    EXPECT_NEAR(Mesh::Primitive(PrimitiveType::Sphere).outlineGap, 1 - std::cos(math::kPi / 24),
                1e-6f);
    // Comparing addresses shows that a level past the last gives the last one, and that repeated
    // calls share one mesh instead of building another.
    EXPECT_EQ(&Mesh::Primitive(PrimitiveType::Cube, 2), &Mesh::Primitive(PrimitiveType::Cube));
    EXPECT_EQ(&Mesh::Primitive(PrimitiveType::Sphere, 9),
              &Mesh::Primitive(PrimitiveType::Sphere, 3));
    // At a gap of 0.75: 16 sides up to a radius of 39, 12 up to 22, 8 up to 9.9.
    const struct {
        PrimitiveType type;
        // The gap on screen is this radius times the mesh's outlineGap. At 38, 16 sides leave 38 *
        // 0.0192 = 0.73, within 0.75; at 40 they leave 0.77, so the 24-sided sphere stays.
        float radius;
        // Levels count from each type's own finest mesh: at a radius of 21 both round shapes get
        // 12 sides, which is level 2 for the sphere but level 1 for the cylinder.
        int detail;
    } cases[] = {
        {PrimitiveType::Sphere, 100, 0},  {PrimitiveType::Sphere, 38, 1},
        {PrimitiveType::Sphere, 40, 0},   {PrimitiveType::Sphere, 21, 2},
        {PrimitiveType::Sphere, 9, 3},    {PrimitiveType::Sphere, 11, 2},
        {PrimitiveType::Cylinder, 21, 1}, {PrimitiveType::Cylinder, 9, 2},
        {PrimitiveType::Capsule, 0, 3},   {PrimitiveType::Disc, 0, 2},
        {PrimitiveType::Cube, 0, 0},      {PrimitiveType::Plane, 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Mesh::DetailFor(c.type, c.radius, 0.75f), c.detail)
            << PrimitiveName(c.type) << " at " << c.radius;
    }
}

// Gives each test a fresh engine, so no object, light or warning carries over from another test.
class RenderModelTest : public ::testing::Test {
protected:
    Engine e{EngineOptions{.consoleLog = false}};
    // Must stay below the engine: members are built in the order they are declared, and this one
    // is added to the engine's log.
    RecordingSink& log = e.log.AddSink<RecordingSink>();
};

// The squash has to move the mesh as well as scale it. Scaling the cylinder to a quarter about its
// centre at y = 1 would lift its bottom to 0.75, so the draw matrix must also bring it down by
// that much.
TEST_F(RenderModelTest, BlendShapeSquashesTowardsTheBase) {
    auto& obj = e.CreateObject("Spring");
    obj.transform().SetPosition({0, 1, 0});
    auto& r = obj.AddComponent<MeshRenderer>();
    r.mesh = PrimitiveType::Cylinder;  // y from 0 to 2 in the world
    // A lambda, so that each call asks for the matrix again and sees the weight set last. The
    // fourth component of 1 makes the object's position count.
    auto top = [&] { return Vec3(r.DrawMatrix() * Vec4(0, 1, 0, 1)); };
    auto bottom = [&] { return Vec3(r.DrawMatrix() * Vec4(0, -1, 0, 1)); };
    EXPECT_TRUE(math::VecEqual(top(), {0, 2, 0}));

    // Full weight leaves a quarter of the height: 2 becomes 0.5, and a weight of 50 lands halfway,
    // 2 - 0.5 * 1.5 = 1.25. Beyond 0 and 100 the shape stays at the nearer end.
    const struct {
        float weight;
        float topY;
    } cases[] = {{0, 2.0f}, {50, 1.25f}, {100, 0.5f}, {130, 0.5f}, {-20, 2.0f}};
    for (const auto& c : cases) {
        r.SetBlendShapeWeight(0, c.weight);
        // The weight reads back as it was given; the limit applies to the drawing. So 130 is
        // returned as 130 but drawn like 100.
        EXPECT_FLOAT_EQ(r.GetBlendShapeWeight(0), c.weight);
        EXPECT_NEAR(top().y, c.topY, 1e-4f) << c.weight;
        EXPECT_NEAR(bottom().y, 0.0f, 1e-4f) << c.weight;
        EXPECT_NEAR(Vec3(r.DrawMatrix() * Vec4(0.5f, 1, 0, 1)).x, 0.5f, 1e-4f);  // width kept
    }

    // kMaxBlendShapes is the first index past the valid ones. The count of exactly two also proves
    // that the weights 130 and -20 above raised no warning.
    r.SetBlendShapeWeight(MeshRenderer::kMaxBlendShapes, 10);
    r.SetBlendShapeWeight(-1, 10);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_FLOAT_EQ(r.GetBlendShapeWeight(-1), 0.0f);
}

// No step runs between the changes and the checks, so an object must join or leave the list during
// the call that shows, hides or destroys it. The list keeps the order of creation.
TEST_F(RenderModelTest, WorldListsEnabledDrawables) {
    auto& a = e.CreateObject("A").AddComponent<MeshRenderer>();
    auto& b = e.CreateObject("B").AddComponent<MeshRenderer>();
    auto& w = e.GetService<RenderWorld>();
    EXPECT_EQ(w.meshRenderers(), (std::vector<MeshRenderer*>{&a, &b}));
    a.sceneObject().SetActive(false);
    EXPECT_EQ(w.meshRenderers(), (std::vector<MeshRenderer*>{&b}));
    e.DestroyImmediate(b.sceneObject());
    EXPECT_TRUE(w.meshRenderers().empty());
    RgbaImage img;
    EXPECT_FALSE(w.ReadFrame(img));  // headless: nothing to read
}

// Transparency can come from the flag, a keyword or the blend factors, and the test fixes which
// one wins when they disagree.
TEST(MaterialTest, TransparencyFollowsTheModeKeywordsAndBlendFactors) {
    Material m;
    EXPECT_FALSE(m.IsTransparent());
    m.transparent = true;
    EXPECT_TRUE(m.IsTransparent());
    m.SetInt("_SrcBlend", 1);
    EXPECT_TRUE(m.IsTransparent());
    // These factors override the flag set to true above. Both are set before the check, so it
    // holds for the pair and not for either one alone.
    m.SetInt("_DstBlend", 0);
    m.SetInt("_ZWrite", 1);
    EXPECT_FALSE(m.IsTransparent());
    EXPECT_EQ(m.GetInt("_ZWrite"), 1);
    EXPECT_EQ(m.GetInt("_Missing", 7), 7);

    // A second material, so that the blend factors set on the first cannot decide the answer for
    // the keyword.
    Material k;
    k.EnableKeyword("_ALPHABLEND_ON");
    EXPECT_TRUE(k.IsTransparent());
    k.DisableKeyword("_ALPHABLEND_ON");
    EXPECT_FALSE(k.IsKeywordEnabled("_ALPHABLEND_ON"));
    EXPECT_FALSE(k.IsTransparent());

    // The name "_Color" reaches the plain color field, so setting by name and reading the field
    // must agree.
    k.SetColor("_Color", Color::Red());
    k.SetColor("_EmissionColor", Color::Blue());
    EXPECT_EQ(k.color, Color::Red());
    EXPECT_EQ(k.GetColor("_EmissionColor"), Color::Blue());
}

class ParticleTest : public RenderModelTest {
protected:
    // The object exists first, then the batch is open while the component is added. That lets
    // playOnAwake be set before the effect wakes, which happens as the batch closes on return: an
    // effect made with true is already playing with no step run.
    ParticleEffect& Make(bool playOnAwake) {
        auto& obj = e.CreateObject("Fx");
        Engine::CreationBatch batch(e);
        auto& p = obj.AddComponent<ParticleEffect>();
        p.playOnAwake = playOnAwake;
        return p;
    }
    void Run(double seconds, double dt = 0.02) {
        // Adding 0.5 rounds to the nearest whole number of steps. Without it, a quotient falling
        // just below 20 would be cut to 19.
        for (int i = 0; i < static_cast<int>(seconds / dt + 0.5); ++i) e.Step(dt);
    }
};

// The first effect has no continuous emission, so its count follows the burst alone: 30 particles
// live for 0.5 seconds, are all there after 0.4 and all gone after 1.4. Without looping, the
// effect ends with them.
TEST_F(ParticleTest, BurstAndContinuousEmission) {
    ParticleEffect& p = Make(false);
    p.burstCount = 30;
    p.emissionRate = 0;
    p.loop = false;
    p.startLifetime = 0.5f;
    EXPECT_FALSE(p.isPlaying());
    p.Play();
    EXPECT_TRUE(p.isPlaying());
    EXPECT_EQ(p.particleCount(), 30);
    p.Play();  // already playing: no second burst
    EXPECT_EQ(p.particleCount(), 30);
    Run(0.4);
    EXPECT_EQ(p.particleCount(), 30);
    Run(1.0);
    EXPECT_EQ(p.particleCount(), 0);
    EXPECT_FALSE(p.isPlaying());
    p.Play();  // finished: plays again
    EXPECT_EQ(p.particleCount(), 30);

    ParticleEffect& c = Make(true);
    c.emissionRate = 50;
    // Long enough that no particle dies during the 1.5 seconds run below, so the count measures
    // emission alone: 50 a second for one second, give or take one at the edges.
    c.startLifetime = 10;
    EXPECT_TRUE(c.isPlaying());
    Run(1.0);
    EXPECT_NEAR(c.particleCount(), 50, 1);
    c.Stop();
    EXPECT_FALSE(c.isPlaying());
    Run(0.5);
    EXPECT_NEAR(c.particleCount(), 50, 1);  // stopped emitting, the particles live on
    // With true, the living particles are removed as well, at once and without a step.
    c.Stop(true);
    EXPECT_EQ(c.particleCount(), 0);
}

TEST_F(ParticleTest, ParticlesMoveWithSpeedAndGravityAndFade) {
    ParticleEffect& p = Make(false);
    // No spread leaves a single direction, forward along z, so the distance can be worked out: 2
    // units a second for one second.
    p.spreadAngle = 0;
    p.startSpeed = 2;
    p.gravity = 1;
    p.startLifetime = 2;
    p.startColor = Color(1, 0, 0, 1);
    p.endColor = Color(1, 0, 0, 0);
    p.transform().SetPosition({0, 10, 0});
    // Emits without Play: the particle still moves, falls and ages although the effect was never
    // started.
    p.Emit(1);
    Run(1.0);
    ASSERT_EQ(p.particleCount(), 1);
    const Particle& q = p.particles()[0];
    EXPECT_NEAR(q.position.z, 2.0f, 1e-3f);
    // The exact fall is 4.905. Fifty steps that change the speed before the position give 9.81 *
    // 0.0004 * 1275 = 5.003, so the tolerance must allow for about 0.1.
    EXPECT_NEAR(q.position.y, 10.0f - 0.5f * 9.81f, 0.15f);  // semi-implicit Euler
    // One second is half of the lifetime of 2, so alpha is halfway from 1 to 0.
    EXPECT_NEAR(q.color.a, 0.5f, 1e-3f);
    e.time.timeScale = 0;
    Run(5.0);
    EXPECT_EQ(p.particleCount(), 1);  // paused time freezes the effect
}

TEST_F(ParticleTest, SpeedAndSizeVaryAndParticlesShrinkOverTheirLife) {
    ParticleEffect& p = Make(false);
    p.spreadAngle = 0;
    p.startSpeed = 4;
    // Variation only takes away from the start value: speeds lie between 4 * (1 - 0.5) = 2 and 4,
    // and sizes between 0.1 and 0.2.
    p.speedVariation = 0.5f;
    p.startSize = 0.2f;
    p.sizeVariation = 0.5f;
    p.endSizeScale = 0.25f;
    p.startLifetime = 1;
    p.Emit(40);
    // The start values lie outside the possible ranges, so the first particle replaces them all.
    float slowest = 99, fastest = 0, smallest = 99, largest = 0;
    for (const Particle& q : p.particles()) {
        const float speed = math::Magnitude(q.velocity);
        slowest = std::min(slowest, speed);
        fastest = std::max(fastest, speed);
        smallest = std::min(smallest, q.size);
        largest = std::max(largest, q.size);
        EXPECT_GE(speed, 2.0f - 1e-4f);
        EXPECT_LE(speed, 4.0f + 1e-4f);
        EXPECT_GE(q.size, 0.1f - 1e-6f);
        EXPECT_LE(q.size, 0.2f + 1e-6f);
    }
    EXPECT_GT(fastest - slowest, 1.0f);
    EXPECT_GT(largest - smallest, 0.05f);
    // Each particle has its own birth size, so the shrinking is measured against this one's. It
    // lives for one second and keeps its place in the list over the half second run.
    const float born = p.particles()[0].size;
    Run(0.5);
    EXPECT_NEAR(p.particles()[0].size, born * 0.625f, 1e-4f);  // halfway from 1 to 0.25

    // Without variation the effect draws no extra random numbers: seeded effects repeat.
    ParticleEffect& a = Make(false);
    ParticleEffect& b = Make(false);
    // Set on one effect only, to show that shrinking uses no random number either: both must still
    // get the same velocities.
    b.endSizeScale = 0.5f;
    a.Emit(3);
    b.Emit(3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(math::VecEqual(a.particles()[i].velocity, b.particles()[i].velocity));
    }
}

// A pool's waiting copies and a level's hidden parts are drawn once they show: the world has made
// room for them by the end of the frame they were made in, and showing them grows no list.
TEST_F(RenderModelTest, HiddenDrawablesShowWithoutGrowingTheWorld) {
    auto& w = e.GetService<RenderWorld>();
    e.CreateObject("Shown").AddComponent<MeshRenderer>();
    e.Step(1.0 / 60.0);
    // Takes part in the engine's component lists but not in the world's drawing lists.
    struct Plain : Component {};
    std::vector<SceneObject*> hidden, plain;
    for (int i = 0; i < 20; ++i) {
        auto& copy = e.CreateObject("Copy");
        auto& other = e.CreateObject("Other");
        // Hidden before the parts are added, so the parts are created under an inactive parent and
        // have never been shown when the measuring starts.
        copy.SetActive(false);
        other.SetActive(false);
        for (int j = 0; j < 15; ++j) {
            auto& part = e.CreateObject("Part", &copy.transform());
            part.AddComponent<MeshRenderer>();
            part.AddComponent<BlobShadow>();
            auto& stand = e.CreateObject("Stand", &other.transform());
            stand.AddComponent<Plain>();
            stand.AddComponent<Plain>();
        }
        hidden.push_back(&copy);
        plain.push_back(&other);
    }
    e.Step(1.0 / 60.0);
    // The engine's own lists (its two of the components to start) grow to such a showing with
    // as many components that draw nothing.
    for (int round = 0; round < 2; ++round) {
        // Showing 600 plain components, as many as the copies hold, grows the engine's own lists
        // beforehand. Allocations counted afterwards then belong to the world's lists.
        for (SceneObject* other : plain) other->SetActive(true);
        for (SceneObject* other : plain) other->SetActive(false);
        e.Step(1.0 / 60.0);
    }
    // Nothing but the SetActive calls may come between this reading and the check, since any other
    // allocation would be counted too.
    const size_t before = bench::gAllocations;
    for (SceneObject* copy : hidden) copy->SetActive(true);
    EXPECT_EQ(bench::gAllocations - before, 0u);
    // 20 copies with 15 parts each make 300, plus the one shown from the start, which has no blob
    // shadow.
    EXPECT_EQ(w.meshRenderers().size(), 301u);
    EXPECT_EQ(w.blobShadows().size(), 300u);
}

TEST_F(RenderModelTest, LightComponentsAndBlobShadowsJoinTheWorld) {
    auto& w = e.GetService<RenderWorld>();
    w.light.intensity = 0.25f;
    EXPECT_FLOAT_EQ(w.CurrentLight().intensity, 0.25f);  // no light placed: the world's own

    auto& sun = e.CreateObject("Sun").AddComponent<Light>();
    sun.settings.intensity = 0.7f;
    sun.settings.hemisphereAmbient = true;
    sun.settings.groundAmbient = Color(0.4f, 0.3f, 0.2f, 1);
    // Turning by 90 degrees about x swings the forward axis from +z to straight down, and the
    // light shines along forward.
    sun.transform().SetRotation(math::Euler(90, 0, 0));  // straight down
    const DirectionalLight l = w.CurrentLight();
    EXPECT_FLOAT_EQ(l.intensity, 0.7f);
    EXPECT_TRUE(l.hemisphereAmbient);
    EXPECT_EQ(l.groundAmbient, Color(0.4f, 0.3f, 0.2f, 1));
    EXPECT_LT(math::Distance(l.direction, math::kDown), 1e-5f);
    auto& second = e.CreateObject("Moon").AddComponent<Light>();
    second.settings.intensity = 0.1f;
    EXPECT_FLOAT_EQ(w.CurrentLight().intensity, 0.7f);  // the first one enabled wins
    // Disabling the first light hands over to the next one at once; neither is removed from the
    // scene.
    sun.SetEnabled(false);
    EXPECT_FLOAT_EQ(w.CurrentLight().intensity, 0.1f);

    auto& blob = e.CreateObject("Blob").AddComponent<BlobShadow>();
    blob.radius = 0.5f;
    blob.transform().SetLocalScale({2, 1, 3});
    EXPECT_EQ(w.blobShadows(), (std::vector<BlobShadow*>{&blob}));
    // The largest scale, here 3 along z, sets the radius: 0.5 * 3 = 1.5.
    EXPECT_FLOAT_EQ(blob.WorldRadius(), 1.5f);
    blob.sceneObject().SetActive(false);
    EXPECT_TRUE(w.blobShadows().empty());
}

// Parameters come into being when they are set, and each is kept under its kind. Looking at a
// trigger leaves it set, while consuming it clears it, so a second consume finds nothing.
TEST(AnimatorTest, ParametersReadBackByKind) {
    Engine e{EngineOptions{.consoleLog = false}};
    auto& a = e.CreateObject("Runner").AddComponent<Animator>();
    a.SetFloat("_speed", 3.5f);
    a.SetInt("level", 2);
    a.SetBool("run", true);
    a.SetTrigger("jump");
    EXPECT_FLOAT_EQ(a.GetFloat("_speed"), 3.5f);
    EXPECT_EQ(a.GetInt("level"), 2);
    EXPECT_TRUE(a.GetBool("run"));
    EXPECT_FLOAT_EQ(a.GetFloat("level"), 0.0f);  // another kind reads as the default
    EXPECT_FALSE(a.HasParameter("missing"));
    EXPECT_TRUE(a.IsTriggerSet("jump"));
    EXPECT_TRUE(a.ConsumeTrigger("jump"));
    EXPECT_FALSE(a.ConsumeTrigger("jump"));
    a.SetTrigger("jump");
    a.ResetTrigger("jump");
    EXPECT_FALSE(a.IsTriggerSet("jump"));
}

TEST(PngTest, RoundTripsAndReportsBadFiles) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("fanus_png_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Unequal sides, with the first and the last pixel marked, would expose swapped axes or a
    // flipped image. The half alpha covers the fourth channel.
    RgbaImage img(3, 2);
    img.Set(0, 0, Color::Red());
    img.Set(2, 1, Color(0, 0, 1, 0.5f));
    const std::string path = (dir / "a.png").string();
    std::string error;
    ASSERT_TRUE(WritePng(path, img, &error)) << error;
    RgbaImage back;
    ASSERT_TRUE(ReadPng(path, back, &error)) << error;
    EXPECT_EQ(back, img);

    const std::string junk = (dir / "junk.png").string();
    std::FILE* f = std::fopen(junk.c_str(), "wb");
    std::fputs("not a png", f);
    std::fclose(f);
    EXPECT_FALSE(ReadPng(junk, back, &error));
    // The image still held the good picture from the read above, so a failed read must empty it
    // instead of leaving old pixels behind.
    EXPECT_TRUE(back.empty());
    EXPECT_NE(error.find("junk.png"), std::string::npos);
    EXPECT_FALSE(ReadPng((dir / "missing.png").string(), back, &error));
    // The folder does not exist and writing does not create it, so the call must fail. An image
    // with no pixels is refused below even though its path is good.
    EXPECT_FALSE(WritePng((dir / "no/such/dir.png").string(), img, &error));
    EXPECT_FALSE(WritePng(path, RgbaImage(), &error));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine
