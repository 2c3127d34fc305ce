#include "engine/data/AssetFields.h"

namespace engine {

void ReadAssetRecord(const Json& j, ReadContext& c,
                     const std::function<void(const Json&, ReadContext&)>& read) {
    if (!j.is_string()) {
        read(j, c);
        return;
    }
    const std::string& path = j.get_ref<const std::string&>();
    if (c.assets == nullptr) {
        c.Error("cannot load '" + path + "': no data folder");
        return;
    }
    std::vector<DataError> errors;
    const Json* doc = c.assets->LoadJson(path, errors);
    if (doc == nullptr) {
        // A missing file is the fault of the value naming it; a malformed one is its own.
        if (errors.empty()) c.Error("missing file '" + path + "'");
        TakeAssetErrors(errors, c);
        return;
    }
    ReadContext inner;
    inner.file = path;
    inner.strict = c.strict;
    inner.assets = c.assets;
    read(*doc, inner);
    for (auto& e : inner.errors) c.errors.push_back(std::move(e));
}

}  // namespace engine
