/*
 * Turns paths and JSON values into shared template handles, and handles back into JSON. Load asks
 * the current engine's database and logs the errors, while Read asks the context's database and
 * passes them through the context. Write gives the path when there is one and otherwise the root
 * of the inline document, both forms that Read accepts.
 */
#include "engine/data/Template.h"

#include "engine/core/Engine.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/FieldTraits.h"

namespace engine {

Template Template::Load(const std::string& path) {
    std::vector<DataError> errors;
    auto asset = Engine::Current().GetService<AssetDatabase>().LoadTemplate(path, errors);
    // A null asset with no error gets one here, so the failure still reaches the log.
    if (!asset && errors.empty())
        errors.push_back(DataError{path, "", 0, 0, "missing file '" + path + "'"});
    for (const DataError& e : errors) Log::Error(e.ToString());
    return Template(asset);
}

const std::string& Template::path() const {
    static const std::string empty;
    return asset_ ? asset_->path : empty;
}

Json FieldTraits<Template>::Write(const Template& v, const WriteContext&) {
    if (!v) return nullptr;
    if (!v.path().empty()) return v.path();
    return v.asset()->doc->root;
}

void FieldTraits<Template>::Read(Template& v, const Json& j, ReadContext& c) {
    if (j.is_null()) {
        v = Template();
        return;
    }
    if (!j.is_string() && !j.is_object()) {
        ExpectedError(c, "a template path or object", j);
        return;
    }
    if (c.assets == nullptr) {
        c.Error("templates need a data folder");
        return;
    }
    std::vector<DataError> errors;
    std::shared_ptr<const TemplateAsset> asset;
    if (j.is_string()) {
        asset = c.assets->LoadTemplate(j.get<std::string>(), errors);
        if (!asset && errors.empty()) c.Error("missing file '" + j.get<std::string>() + "'");
    } else {
        asset = c.assets->InlineTemplate(j, c.file, c.Pointer(), errors);
    }
    const bool elsewhere = TakeAssetErrors(errors, c);
    if (elsewhere && j.is_string()) c.Error("template '" + j.get<std::string>() + "' has errors");
    // After a failed load v keeps the value it had; only a JSON null clears it.
    if (asset) v = Template(asset);
}

}  // namespace engine
