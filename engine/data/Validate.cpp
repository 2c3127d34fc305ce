/*
 * Walks a data folder with an engine of its own and gathers what fails to load, build or pass its
 * check. The files are listed and sorted first, then the build list is read so that its scenes are
 * known, and then the other files are parsed and, by kind, given to their check or built aside as
 * a scene or template. Only a build that succeeds goes on to the comparison with its baked
 * objects. Errors from these steps share one list, which is stripped of duplicates at the end,
 * while warnings go straight into the report.
 */
#include "engine/data/Validate.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/core/Engine.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Bake.h"
#include "engine/data/Builder.h"
#include "engine/data/SceneManager.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

// Matches a folder at the start of rel or after a slash: "templates/a.json" and
// "ui/templates/a.json" count, "mytemplates/a.json" does not.
bool UnderTemplates(const std::string& rel) {
    for (const char* folder : {"templates/", "catalogues/"}) {
        if (rel.rfind(folder, 0) == 0 || rel.find(std::string("/") + folder) != std::string::npos)
            return true;
    }
    return false;
}

// Builds plans aside, asks the components that check their data, and throws it all away before
// any creation call; false after errors of the build itself.
bool DryBuild(Engine& e, AssetDatabase& db, const std::vector<const ObjectPlan*>& roots,
              const std::shared_ptr<const FileDoc>& doc, std::vector<DataError>& errors) {
    Builder b(e, db);
    for (const ObjectPlan* p : roots) b.Add(*p, nullptr, doc);
    // Components are asked about their data only after the build has finished without failure.
    if (!b.Finish(errors)) return false;
    b.Check(errors);
    b.Abort();
    return true;
}

// A file of edit-time tools whose bake would change it has stale baked objects.
void CheckBaked(Engine& e, AssetDatabase& db, const FileDoc& doc, ValidationReport& report,
                std::vector<DataError>& errors) {
    if (!HasEditTimeTools(doc.root)) return;
    BakeResult r = BakeFile(e, db, doc.path);
    errors.insert(errors.end(), r.errors.begin(), r.errors.end());
    // A failed bake has already handed over its errors, so it gives no warning about staleness as
    // well.
    if (r.ok && r.changed)
        report.warnings.push_back(doc.path + ": its baked objects are stale; run fanus bake on it");
}

}  // namespace

ValidationReport ValidateDataFolder(const std::string& dir, std::span<const FileCheck> checks) {
    ValidationReport report;
    Engine e({.consoleLog = false});
    AssetDatabase& db = e.GetService<AssetDatabase>();
    db.SetRoot(dir);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        report.errors.push_back(DataError{"", "", 0, 0, "no data folder '" + dir + "'"});
        return report;
    }

    std::vector<std::string> files;
    // The error_code overloads put file system failures in ec instead of throwing, and a failure
    // to open or step ends the walk.
    for (auto it = fs::recursive_directory_iterator(dir, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Pipes and devices are listed too, so that reading them reports what they are.
        if (it->is_directory(ec) || it->path().extension() != ".json") continue;
        // Relative with forward slashes on every platform, so that the names can be compared as
        // text with the build list and the paths of the checks.
        files.push_back(fs::relative(it->path(), dir, ec).generic_string());
    }
    // Directory order is unspecified; sorting gives the report a steady order.
    std::sort(files.begin(), files.end());

    std::vector<DataError> errors;
    std::set<std::string> scenes;
    SceneManager& sm = e.GetService<SceneManager>();
    bool hasList = std::find(files.begin(), files.end(), "build.json") != files.end();
    if (!hasList) {
        report.warnings.push_back(
            "build.json: no build list; no scene can be loaded by build index");
    } else {
        std::vector<DataError> listErrors;
        if (sm.LoadBuildList(listErrors)) {
            for (const std::string& s : sm.buildList()) scenes.insert(s);
        } else {
            for (auto& x : listErrors) {
                // An empty build list is a warning, not an error. It is recognised by its exact
                // message, so this text must change together with the one LoadBuildList gives.
                if (x.message == "the build list names no scene") {
                    report.warnings.push_back("build.json: the build list names no scene");
                } else {
                    errors.push_back(std::move(x));
                }
            }
        }
        const auto& list = sm.buildList();
        // The index points the error at its entry: a missing third scene is reported at
        // "/scenes/2".
        for (size_t i = 0; i < list.size(); ++i) {
            if (std::find(files.begin(), files.end(), list[i]) == files.end())
                errors.push_back(
                    DataError{"build.json", "/scenes/" + std::to_string(i), 0, 0,
                              "the build list names a missing scene '" + list[i] + "'"});
        }
    }

    for (const std::string& f : files) {
        if (f == "build.json") continue;
        ++report.files;
        std::vector<DataError> docErrors;
        auto doc = db.Doc(f, docErrors);
        if (!doc) {
            // Listed but not read (permissions, a file gone meanwhile): still a problem.
            if (docErrors.empty())
                docErrors.push_back(DataError{f, "", 0, 0, "cannot read the file"});
            errors.insert(errors.end(), docErrors.begin(), docErrors.end());
            continue;
        }
        // The shape counts as well as the build list, so a scene the list leaves out is still
        // built.
        bool sceneShaped = doc->root.is_object() && doc->root.contains("objects");
        auto check = std::find_if(checks.begin(), checks.end(),
                                  [&](const FileCheck& c) { return c.path == f; });
        // A given check comes before the kinds below, so its file is neither built nor counted as
        // a scene or template.
        if (check != checks.end()) {
            check->check(*doc, errors);
        } else if (scenes.count(f) || sceneShaped) {
            ++report.scenes;
            auto scene = db.LoadScene(f, errors);
            if (!scene) continue;
            // These pointers lead into scene->roots, so scene must stay alive until the build is
            // done.
            std::vector<const ObjectPlan*> roots;
            for (const ObjectPlan& p : scene->roots) roots.push_back(&p);
            if (DryBuild(e, db, roots, scene->doc, errors)) CheckBaked(e, db, *doc, report, errors);
        } else if (UnderTemplates(f)) {
            ++report.templates;
            auto t = db.LoadTemplate(f, errors);
            if (!t) continue;
            if (DryBuild(e, db, {&t->root}, t->doc, errors))
                CheckBaked(e, db, *doc, report, errors);
        }
    }
    db.Locate(errors);

    // A broken template is reported once however often it is named.
    std::set<std::string> seen;
    // Errors are the same when their ToString texts are equal; the first one stays, which keeps
    // the order they were found in.
    for (DataError& x : errors) {
        if (seen.insert(x.ToString()).second) report.errors.push_back(std::move(x));
    }
    return report;
}

}  // namespace engine
