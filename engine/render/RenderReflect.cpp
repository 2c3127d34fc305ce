// Data-file fields of the render components and of materials.
#include "engine/data/AssetFields.h"
#include "engine/data/Reflect.h"
#include "engine/render/Animator.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Light.h"
#include "engine/render/MaterialFields.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RunCycle.h"

namespace engine {

namespace {
// The fields of a material that files carry; the shader property bag is set by code.
struct MaterialRecord {
    std::string name;
    Color color = Color::White();
    Color emission = Color::Black();
    bool transparent = false;
    int renderQueue = -1;

    // Filled by position, so the order must match the declarations above; color and emission share
    // a type, and swapping them would still compile.
    static MaterialRecord Of(const Material& m) {
        return {m.name, m.color, m.emission, m.transparent, m.renderQueue};
    }
    // Assigns these five fields and touches nothing else, so properties set by code survive a
    // reload.
    void ApplyTo(Material& m) const {
        m.name = name;
        m.color = color;
        m.emission = emission;
        m.transparent = transparent;
        m.renderQueue = renderQueue;
    }

    // A new field needs a member and a line in Of, ApplyTo and here. Left out of ApplyTo, it would
    // be read from the file and then dropped.
    static void Reflect(RecordReflector<MaterialRecord>& r) {
        r.Field("name", &MaterialRecord::name);
        r.Field("color", &MaterialRecord::color);
        r.Field("emission", &MaterialRecord::emission);
        r.Field("transparent", &MaterialRecord::transparent);
        r.Field("renderQueue", &MaterialRecord::renderQueue);
    }
};
}  // namespace

// The names files use are the primitives' own names.
void ReflectEnum(EnumReflector<PrimitiveType>& r) {
    using enum PrimitiveType;
    // The loop takes each name from PrimitiveName, so renaming a primitive there also changes what
    // files must say. A new primitive has to be added to this list to get a name.
    for (PrimitiveType p : {Cube, Sphere, Cylinder, Capsule, Plane, Quad, GlassCylinder, Disc})
        r.Value(PrimitiveName(p), p);
}

Json FieldTraits<Material>::Write(const Material& v, const WriteContext& w) {
    const MaterialRecord rec = MaterialRecord::Of(v);
    return detail::WriteFields(detail::RecordFields<MaterialRecord>(), &rec, w);
}

// The record starts from the material's present values, so a field that ReadFields leaves alone
// keeps its value when the record is applied. The lambda holds v by reference, so v must be alive
// whenever it is called.
void FieldTraits<Material>::Read(Material& v, const Json& j, ReadContext& c) {
    ReadAssetRecord(j, c, [&v](const Json& value, ReadContext& ctx) {
        // The list may already hold errors from other data, so only growth counts: 2 before and 2
        // after applies the record, 2 before and 3 after does not.
        size_t before = ctx.errors.size();
        MaterialRecord rec = MaterialRecord::Of(v);
        detail::ReadFields(detail::RecordFields<MaterialRecord>(), &rec, value, ctx, "Material");
        // A bad material leaves the old one whole.
        if (ctx.errors.size() == before) rec.ApplyTo(v);
    });
}

// Each line ties a key to a member pointer. The key is a separate string, so renaming a member in
// code leaves the files valid, while changing the string does not.
void MeshRenderer::Reflect(Reflector<MeshRenderer>& r) {
    r.Field("mesh", &MeshRenderer::mesh);
    r.Field("material", &MeshRenderer::material);
    r.Field("castShadows", &MeshRenderer::castShadows);
    r.Field("blendShapeAxis", &MeshRenderer::blendShapeAxis);
    r.Field("blendShapeSquash", &MeshRenderer::blendShapeSquash);
}

void ParticleEffect::Reflect(Reflector<ParticleEffect>& r) {
    r.Field("duration", &ParticleEffect::duration);
    r.Field("loop", &ParticleEffect::loop);
    r.Field("playOnAwake", &ParticleEffect::playOnAwake);
    r.Field("startLifetime", &ParticleEffect::startLifetime);
    r.Field("startSpeed", &ParticleEffect::startSpeed);
    r.Field("startSize", &ParticleEffect::startSize);
    r.Field("speedVariation", &ParticleEffect::speedVariation);
    r.Field("sizeVariation", &ParticleEffect::sizeVariation);
    r.Field("endSizeScale", &ParticleEffect::endSizeScale);
    r.Field("startColor", &ParticleEffect::startColor);
    r.Field("endColor", &ParticleEffect::endColor);
    r.Field("gravity", &ParticleEffect::gravity);
    r.Field("emissionRate", &ParticleEffect::emissionRate);
    r.Field("burstCount", &ParticleEffect::burstCount);
    r.Field("spreadAngle", &ParticleEffect::spreadAngle);
    r.Field("maxParticles", &ParticleEffect::maxParticles);
    r.Field("randomSeed", &ParticleEffect::randomSeed);
    // Binds a name to a member function, where the lines above bind names to stored values.
    r.Method("Play", &ParticleEffect::Play);
}

void Animator::Reflect(Reflector<Animator>& r) {
    // RootMotion scales its time step by this value: 2 doubles its movement, and 0 or less stops
    // it.
    r.Field("speed", &Animator::speed);
    // RootMotion::Update tests this flag each time it runs, so false keeps that component from
    // moving its object.
    r.Field("applyRootMotion", &Animator::applyRootMotion);
    r.Method("SetApplyRootMotion", &Animator::SetApplyRootMotion);
}

// A plain struct, not a component, so it takes a RecordReflector and has no ENGINE_REFLECT line
// below. Light's settings field carries it.
void DirectionalLight::Reflect(RecordReflector<DirectionalLight>& r) {
    r.Field("color", &DirectionalLight::color);
    r.Field("intensity", &DirectionalLight::intensity);
    r.Field("ambient", &DirectionalLight::ambient);
    r.Field("hemisphereAmbient", &DirectionalLight::hemisphereAmbient);
    r.Field("groundAmbient", &DirectionalLight::groundAmbient);
    r.Field("blobShadows", &DirectionalLight::blobShadows);
    r.Field("shadowPlaneY", &DirectionalLight::shadowPlaneY);
    r.Field("shadowStrength", &DirectionalLight::shadowStrength);
    r.Field("shadowFadeHeight", &DirectionalLight::shadowFadeHeight);
}

void Light::Reflect(Reflector<Light>& r) {
    r.Field("settings", &Light::settings);
}

void BlobShadow::Reflect(Reflector<BlobShadow>& r) {
    r.Field("radius", &BlobShadow::radius);
    r.Field("strength", &BlobShadow::strength);
}

void RunCycle::Reflect(Reflector<RunCycle>& r) {
    // The animator, the speeds, swings and times down to blendTime are looked up again during
    // updates, so changing them in play takes effect at once.
    r.Field("animator", &RunCycle::animator);
    r.Field("speedParameter", &RunCycle::speedParameter);
    r.Field("referenceSpeed", &RunCycle::referenceSpeed);
    r.Field("stepsPerSecond", &RunCycle::stepsPerSecond);
    r.Field("maxPaceScale", &RunCycle::maxPaceScale);
    r.Field("legSwing", &RunCycle::legSwing);
    r.Field("armSwing", &RunCycle::armSwing);
    r.Field("bobHeight", &RunCycle::bobHeight);
    r.Field("blendTime", &RunCycle::blendTime);
    // RunCycle::Start copies the five pivots together with their rest poses, so they must be set
    // before it runs; a pivot assigned later is not followed.
    r.Field("leftLeg", &RunCycle::leftLeg);
    r.Field("rightLeg", &RunCycle::rightLeg);
    r.Field("leftArm", &RunCycle::leftArm);
    r.Field("rightArm", &RunCycle::rightArm);
    r.Field("body", &RunCycle::body);
}

}  // namespace engine

// These lines stand outside the namespace and so use qualified names. Each component reflected
// above has one; the two record types do not.
ENGINE_REFLECT(engine::MeshRenderer)
ENGINE_REFLECT(engine::ParticleEffect)
ENGINE_REFLECT(engine::Animator)
ENGINE_REFLECT(engine::Light)
ENGINE_REFLECT(engine::BlobShadow)
ENGINE_REFLECT(engine::RunCycle)
