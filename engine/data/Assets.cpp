/*
 * Reads and writes text assets, which are either named by a file path or given inline.
 */
#include "engine/data/AssetFields.h"
#include "engine/data/FieldTraits.h"
#include "engine/data/TextAsset.h"

namespace engine {

Json FieldTraits<TextAsset>::Write(const TextAsset& v, const WriteContext&) {
    // The path wins over the text, so an asset loaded from a file is written as its path again and
    // its content is not copied into the JSON.
    if (!v.path.empty()) return v.path;
    Json j = Json::object();
    j["text"] = v.text;
    return j;
}

void FieldTraits<TextAsset>::Read(TextAsset& v, const Json& j, ReadContext& c) {
    // Extra keys beside "text" make the object fall through to the error below.
    if (j.is_object() && j.size() == 1 && j.contains("text") && j["text"].is_string()) {
        v = TextAsset{"", j["text"].get<std::string>()};
        return;
    }
    if (j.is_null()) {
        v = TextAsset{};
        return;
    }
    if (!j.is_string()) {
        ExpectedError(c, "a file path or {\"text\": \"...\"}", j);
        return;
    }
    const std::string& path = j.get_ref<const std::string&>();
    // Loaded into a local first, so v keeps its old value on failure.
    std::string text;
    std::vector<DataError> errors;
    if (c.assets == nullptr || !c.assets->LoadText(path, text, errors)) {
        if (errors.empty()) c.Error("missing file '" + path + "'");
        TakeAssetErrors(errors, c);
        return;
    }
    v = TextAsset{path, std::move(text)};
}

}  // namespace engine
