#include "engine/data/Reflect.h"

#include "engine/core/Engine.h"
#include "engine/data/AssetDatabase.h"

namespace engine::detail {

void ReadFields(const std::vector<FieldInfo>& fields, void* owner, const Json& j, ReadContext& c,
                std::string_view what) {
    if (!j.is_object()) {
        ExpectedError(c, "an object of " + std::string(what) + " fields", j);
        return;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const FieldInfo* f = nullptr;
        for (const FieldInfo& candidate : fields) {
            if (candidate.name == it.key()) {
                f = &candidate;
                break;
            }
        }
        ReadContext::Step s(c, it.key());
        if (f == nullptr) {
            if (c.strict) c.Error(std::string(what) + " has no field '" + it.key() + "'");
            continue;
        }
        f->read(owner, it.value(), c);
    }
}

Json WriteFields(const std::vector<FieldInfo>& fields, const void* owner, const WriteContext& w) {
    Json out = Json::object();
    for (const FieldInfo& f : fields) out[f.name] = f.write(owner, w);
    return out;
}

void CopyFields(const std::vector<FieldInfo>& fields, void* dst, const void* src,
                const Remapper& m) {
    for (const FieldInfo& f : fields) f.copy(dst, src, m);
}

}  // namespace engine::detail

namespace engine {

std::string ToJson(const Component& c) {
    const ComponentType* t = TypeRegistry::Instance().Of(c);
    if (t == nullptr) return "{}";
    WriteContext w;
    return detail::WriteFields(t->fields, static_cast<const Component*>(&c), w).dump();
}

bool FromJson(std::string_view text, Component& c, std::string* error) {
    const ComponentType* t = TypeRegistry::Instance().Of(c);
    if (t == nullptr) {
        if (error) *error = c.TypeName() + " is not a reflected component";
        return false;
    }
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        if (error) *error = "malformed JSON text";
        return false;
    }
    ReadContext ctx;
    ctx.file = "<json>";
    ctx.strict = false;
    if (Engine* e = Engine::CurrentOrNull()) ctx.assets = &e->GetService<AssetDatabase>();
    detail::ReadFields(t->fields, static_cast<Component*>(&c), j, ctx, t->name);
    if (!ctx.ok()) {
        if (error) *error = ctx.errors.front().pointer + ": " + ctx.errors.front().message;
        return false;
    }
    return true;
}

}  // namespace engine
