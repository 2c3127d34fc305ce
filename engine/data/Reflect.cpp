/*
 * Moves values between JSON and C++ objects through tables of FieldInfo, whose callbacks do the
 * work for each field. ReadFields, WriteFields and CopyFields walk such a table for components and
 * nested records alike, so a field that is itself a reflected record leads back into them. ToJson
 * and FromJson look up a component's table in the TypeRegistry and apply the same functions to
 * JSON text.
 */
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
        // Former names are tried only when no field has the key as its current name, so a field
        // that took over another's old name still gets its own values.
        if (f == nullptr) {
            for (const FieldInfo& candidate : fields) {
                if (candidate.Answers(it.key())) {
                    f = &candidate;
                    break;
                }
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

// A nested record's Remap passes the same object as dst and src: values then stay as they are and
// only the remapping has an effect.
void CopyFields(const std::vector<FieldInfo>& fields, void* dst, const void* src,
                const Remapper& m) {
    for (const FieldInfo& f : fields) f.copy(dst, src, m);
}

}  // namespace engine::detail

namespace engine {

std::string ToJson(const Component& c, const WriteContext& w) {
    const ComponentType* t = TypeRegistry::Instance().Of(c);
    if (t == nullptr) return "{}";
    return detail::WriteFields(t->fields, static_cast<const Component*>(&c), w).dump();
}

bool FromJson(std::string_view text, Component& c, std::vector<DataError>& errors) {
    const ComponentType* t = TypeRegistry::Instance().Of(c);
    if (t == nullptr) {
        errors.push_back({{}, {}, 0, 0, c.TypeName() + " is not a reflected component"});
        return false;
    }
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        errors.push_back({{}, {}, 0, 0, "malformed JSON text"});
        return false;
    }
    ReadContext ctx;
    ctx.file = "<json>";
    ctx.strict = false;
    ctx.finiteOnly = false;
    if (Engine* e = Engine::CurrentOrNull()) ctx.assets = &e->GetService<AssetDatabase>();
    // The field callbacks cast the void pointer back to Component first, so it must be made from
    // exactly that type. A bad value does not stop the loop: the fields after it are still read,
    // and a false result can leave c partly changed.
    detail::ReadFields(t->fields, static_cast<Component*>(&c), j, ctx, t->name);
    errors.insert(errors.end(), ctx.errors.begin(), ctx.errors.end());
    return ctx.ok();
}

bool FromJson(std::string_view text, Component& c, std::string* error) {
    std::vector<DataError> errors;
    if (FromJson(text, c, errors)) return true;
    if (error) {
        // Problems of the text as a whole come before the read and name no file.
        const DataError& first = errors.front();
        *error = first.file.empty() ? first.message : first.pointer + ": " + first.message;
    }
    return false;
}

}  // namespace engine
