// Data-file fields of the render components and of materials.
#include "engine/data/AssetFields.h"
#include "engine/data/Reflect.h"
#include "engine/render/MaterialFields.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

namespace {
// The fields of a material that files carry; the shader property bag is set by code.
struct MaterialRecord {
    std::string name;
    Color color = Color::White();
    Color emission = Color::Black();
    bool transparent = false;
    int renderQueue = -1;

    static void Reflect(RecordReflector<MaterialRecord>& r) {
        r.Field("name", &MaterialRecord::name);
        r.Field("color", &MaterialRecord::color);
        r.Field("emission", &MaterialRecord::emission);
        r.Field("transparent", &MaterialRecord::transparent);
        r.Field("renderQueue", &MaterialRecord::renderQueue);
    }
};
}  // namespace

void ReflectEnum(EnumReflector<PrimitiveType>& r) {
    r.Value("Cube", PrimitiveType::Cube);
    r.Value("Sphere", PrimitiveType::Sphere);
    r.Value("Cylinder", PrimitiveType::Cylinder);
    r.Value("Capsule", PrimitiveType::Capsule);
    r.Value("Plane", PrimitiveType::Plane);
    r.Value("Quad", PrimitiveType::Quad);
    r.Value("GlassCylinder", PrimitiveType::GlassCylinder);
}

Json FieldTraits<Material>::Write(const Material& v, const WriteContext& w) {
    MaterialRecord rec{v.name, v.color, v.emission, v.transparent, v.renderQueue};
    return detail::WriteFields(detail::RecordFields<MaterialRecord>(), &rec, w);
}

void FieldTraits<Material>::Read(Material& v, const Json& j, ReadContext& c) {
    ReadAssetRecord(j, c, [&v](const Json& value, ReadContext& ctx) {
        size_t before = ctx.errors.size();
        MaterialRecord rec{v.name, v.color, v.emission, v.transparent, v.renderQueue};
        detail::ReadFields(detail::RecordFields<MaterialRecord>(), &rec, value, ctx, "Material");
        if (ctx.errors.size() != before) return;  // a bad material leaves the old one whole
        v.name = rec.name;
        v.color = rec.color;
        v.emission = rec.emission;
        v.transparent = rec.transparent;
        v.renderQueue = rec.renderQueue;
    });
}

void MeshRenderer::Reflect(Reflector<MeshRenderer>& r) {
    r.Field("mesh", &MeshRenderer::mesh);
    r.Field("material", &MeshRenderer::material);
    r.Field("castShadows", &MeshRenderer::castShadows);
    r.Field("blendShapeAxis", &MeshRenderer::blendShapeAxis);
    r.Field("blendShapeSquash", &MeshRenderer::blendShapeSquash);
}

}  // namespace engine

ENGINE_REFLECT(engine::MeshRenderer)
