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

    static MaterialRecord Of(const Material& m) {
        return {m.name, m.color, m.emission, m.transparent, m.renderQueue};
    }
    void ApplyTo(Material& m) const {
        m.name = name;
        m.color = color;
        m.emission = emission;
        m.transparent = transparent;
        m.renderQueue = renderQueue;
    }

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
    for (PrimitiveType p : {Cube, Sphere, Cylinder, Capsule, Plane, Quad, GlassCylinder})
        r.Value(PrimitiveName(p), p);
}

Json FieldTraits<Material>::Write(const Material& v, const WriteContext& w) {
    const MaterialRecord rec = MaterialRecord::Of(v);
    return detail::WriteFields(detail::RecordFields<MaterialRecord>(), &rec, w);
}

void FieldTraits<Material>::Read(Material& v, const Json& j, ReadContext& c) {
    ReadAssetRecord(j, c, [&v](const Json& value, ReadContext& ctx) {
        size_t before = ctx.errors.size();
        MaterialRecord rec = MaterialRecord::Of(v);
        detail::ReadFields(detail::RecordFields<MaterialRecord>(), &rec, value, ctx, "Material");
        // A bad material leaves the old one whole.
        if (ctx.errors.size() == before) rec.ApplyTo(v);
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
