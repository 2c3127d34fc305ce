#include "engine/data/AssetDatabase.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace engine {

AssetDatabase::AssetDatabase(Engine& e) : Service(e) {
    const char* env = std::getenv("FANUS_DATA_DIR");
    root_ = env != nullptr && *env != '\0' ? env : "data";
}

void AssetDatabase::SetRoot(std::string root) {
    root_ = std::move(root);
    ClearCache();
}

void AssetDatabase::ClearCache() {
    docs_.clear();
    badDocs_.clear();
    templates_.clear();
    badTemplates_.clear();
}

void AssetDatabase::AddFile(const std::string& path, std::string text) {
    added_[path] = std::move(text);
    ClearCache();
}

bool AssetDatabase::ReadFile(const std::string& path, std::string& out) const {
    if (auto it = added_.find(path); it != added_.end()) {
        out = it->second;
        return true;
    }
    // Paths stay inside the data folder: no absolute path, no ".." step (a name may hold dots).
    if (path.empty() || path[0] == '/') return false;
    for (size_t at = 0; at <= path.size();) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        if (path.compare(at, end - at, "..") == 0) return false;
        at = end + 1;
    }
    std::ifstream in(root_ + "/" + path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return false;
    out = ss.str();
    return true;
}

std::shared_ptr<const FileDoc> AssetDatabase::Doc(const std::string& path,
                                                  std::vector<DataError>& errors) {
    if (auto it = docs_.find(path); it != docs_.end()) return it->second;
    if (auto it = badDocs_.find(path); it != badDocs_.end()) {
        errors.insert(errors.end(), it->second.begin(), it->second.end());
        return nullptr;
    }
    std::string text;
    if (!ReadFile(path, text)) return nullptr;
    std::vector<DataError> errs;
    auto doc = ParseDoc(path, std::move(text), errs);
    if (!doc) {
        badDocs_[path] = errs;
        errors.insert(errors.end(), errs.begin(), errs.end());
        return nullptr;
    }
    docs_[path] = doc;
    return doc;
}

const Json* AssetDatabase::LoadJson(const std::string& path, std::vector<DataError>& errors) {
    auto doc = Doc(path, errors);
    return doc ? &doc->root : nullptr;
}

bool AssetDatabase::LoadText(const std::string& path, std::string& out) {
    return ReadFile(path, out);
}

std::shared_ptr<const TemplateAsset> AssetDatabase::LoadTemplate(const std::string& path,
                                                                 std::vector<DataError>& errors) {
    if (auto it = templates_.find(path); it != templates_.end()) return it->second;
    if (auto it = badTemplates_.find(path); it != badTemplates_.end()) {
        errors.insert(errors.end(), it->second.begin(), it->second.end());
        return nullptr;
    }
    for (size_t i = 0; i < loading_.size(); ++i) {
        if (loading_[i] != path) continue;
        std::string chain;
        for (size_t k = i; k < loading_.size(); ++k) chain += loading_[k] + " -> ";
        // No file: the error belongs where the template is named.
        errors.push_back(DataError{"", "", 0, 0,
                                   "template '" + path + "' instantiates itself: " + chain + path});
        return nullptr;
    }
    std::vector<DataError> errs;
    auto doc = Doc(path, errs);
    if (!doc) {
        if (!errs.empty()) {
            badTemplates_[path] = errs;
            errors.insert(errors.end(), errs.begin(), errs.end());
        }
        return nullptr;
    }
    loading_.push_back(path);
    auto t = std::make_shared<TemplateAsset>();
    t->path = path;
    t->doc = doc;
    size_t before = errs.size();
    CompileObject(*doc, doc->root, "", *this, t->root, errs, &t->objectCount);
    loading_.pop_back();
    Locate(errs);
    if (errs.size() != before) {
        badTemplates_[path] = errs;
        errors.insert(errors.end(), errs.begin(), errs.end());
        return nullptr;
    }
    templates_[path] = t;
    return t;
}

std::shared_ptr<const TemplateAsset> AssetDatabase::InlineTemplate(const Json& node,
                                                                   const std::string& file,
                                                                   const std::string& pointer,
                                                                   std::vector<DataError>& errors) {
    auto doc = std::make_shared<FileDoc>();
    doc->path = file;
    doc->root = node;
    auto t = std::make_shared<TemplateAsset>();
    t->doc = doc;
    size_t before = errors.size();
    CompileObject(*doc, doc->root, pointer, *this, t->root, errors, &t->objectCount);
    if (errors.size() != before) return nullptr;
    return t;
}

std::shared_ptr<const SceneAsset> AssetDatabase::LoadScene(const std::string& path,
                                                           std::vector<DataError>& errors) {
    size_t before = errors.size();
    auto doc = Doc(path, errors);
    if (!doc) {
        if (errors.size() == before)
            errors.push_back(DataError{path, "", 0, 0, "missing file '" + path + "'"});
        return nullptr;
    }
    auto scene = CompileScene(doc, *this, errors);
    Locate(errors);
    return scene;
}

void AssetDatabase::Locate(std::vector<DataError>& errors) const {
    for (DataError& e : errors) {
        if (e.line > 0) continue;
        auto it = docs_.find(e.file);
        if (it == docs_.end()) continue;
        std::vector<DataError> one{e};
        engine::Locate(*it->second, one);
        e = one[0];
    }
}

}  // namespace engine
