#pragma once
// The data folder of an engine: reads and caches files, compiles templates (catching templates
// that instantiate themselves) and places problems at file:line:column. Only regular files inside
// the folder, of at most kMaxFileBytes, are read.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Service.h"
#include "engine/data/Context.h"
#include "engine/data/ObjectPlan.h"

namespace engine {

class SceneObject;
class Template;

class AssetDatabase : public Service, public AssetSource {
public:
    explicit AssetDatabase(Engine& e);
    static constexpr size_t kMaxFileBytes = 16u << 20;

    // The data folder: "data" under the working directory unless set (FANUS_DATA_DIR overrides
    // the default). Setting it drops the caches.
    void SetRoot(std::string root);
    const std::string& root() const { return root_; }
    // Makes text available as the file path (tests, tools); drops what was cached for it.
    void AddFile(const std::string& path, std::string text);
    void ClearCache();
    // Every instance of the template at path is made from standIn instead (a variant of an
    // object for one run, such as another player character); an empty standIn drops it. Drops
    // the caches; objects already made stay as they are.
    void SetStandIn(const std::string& path, const std::string& standIn);

    const Json* LoadJson(const std::string& path, std::vector<DataError>& errors) override;
    bool LoadText(const std::string& path, std::string& out,
                  std::vector<DataError>& errors) override;
    std::shared_ptr<const TemplateAsset> LoadTemplate(const std::string& path,
                                                      std::vector<DataError>& errors,
                                                      int depth = 0) override;
    std::shared_ptr<const TemplateAsset> InlineTemplate(const Json& node, const std::string& file,
                                                        const std::string& pointer,
                                                        std::vector<DataError>& errors,
                                                        int depth = 0) override;
    // The compiled scene file; null after adding errors (a missing file is an error here).
    std::shared_ptr<const SceneAsset> LoadScene(const std::string& path,
                                                std::vector<DataError>& errors);

    // Told of every object instantiated from a template while set (the bake writes such objects
    // as template instances).
    std::function<void(SceneObject&, const Template&)> onInstantiate;

    // The parsed file; null when missing (no error) or bad (errors added).
    std::shared_ptr<const FileDoc> Doc(const std::string& path, std::vector<DataError>& errors);
    // Fills in line and column of errors about files this database has read.
    void Locate(std::vector<DataError>& errors) const;

private:
    // False when the file is missing (no error) or cannot be read (errors added).
    bool ReadFile(const std::string& path, std::string& out, std::vector<DataError>& errors) const;

    std::string root_;
    std::map<std::string, std::string> added_;
    std::map<std::string, std::string> standIns_;
    std::map<std::string, std::shared_ptr<const FileDoc>> docs_;
    std::map<std::string, std::vector<DataError>> badDocs_;
    std::map<std::string, std::shared_ptr<const TemplateAsset>> templates_;
    std::map<std::string, std::vector<DataError>> badTemplates_;
    std::vector<std::string> loading_;  // templates being compiled, outermost first
};

}  // namespace engine
