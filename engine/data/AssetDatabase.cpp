/*
 * Turns paths into text, parsed documents, compiled templates and scenes, and keeps the results.
 * ReadFile feeds Doc, which feeds LoadTemplate and LoadScene; compiling gets this database passed
 * in as the source of further templates. Documents and templates each have a cache for good
 * results and one for the errors of bad ones, so a second request repeats the errors without
 * redoing the work. A missing file is not an error below LoadScene: it comes back as null or false
 * with nothing added, and the caller decides what to say.
 */
#include "engine/data/AssetDatabase.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace engine {

AssetDatabase::AssetDatabase(Engine& e) : Service(e, ServiceOrder::Assets) {
    const char* env = std::getenv("FANUS_DATA_DIR");
    // An empty variable counts as unset.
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
    // All caches go, not just this path's entry, because a compiled template can hold content that
    // came from other files.
    ClearCache();
}

bool AssetDatabase::ReadFile(const std::string& path, std::string& out,
                             std::vector<DataError>& errors) const {
    // Text given to AddFile wins over a file of the same path on disk.
    if (auto it = added_.find(path); it != added_.end()) {
        out = it->second;
        return true;
    }
    // Paths stay inside the data folder: no absolute path, no ".." step (a name may hold dots).
    bool outside = path.empty() || path[0] == '/';
    // Looks at one step between slashes at a time. In "a/../b" the second step is ".." and is
    // refused, while "a..b" is a single step and passes. The <= lets a path that ends in a slash
    // finish with an empty step.
    for (size_t at = 0; at <= path.size() && !outside;) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        outside = path.compare(at, end - at, "..") == 0;
        at = end + 1;
    }
    if (outside) {
        // Said where the path is named: the file is not the data folder's.
        errors.push_back(DataError{"", "", 0, 0, "the path '" + path + "' leaves the data folder"});
        return false;
    }
    const auto fail = [&](std::string message) {
        errors.push_back(DataError{path, "", 0, 0, std::move(message)});
        return false;
    };
    // Not blocking on open: a pipe or a device where a file should be is refused, not waited on.
    const std::string full = root_ + "/" + path;
    const int fd = ::open(full.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Both codes mean that nothing exists at this path, so the result is false without an
        // error, which callers read as missing.
        if (errno == ENOENT || errno == ENOTDIR) return false;
        return fail(std::string("cannot read the file: ") + std::strerror(errno));
    }
    struct stat st {};
    // Asks the open descriptor and not the path, so the file checked is the one read below even if
    // the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("not a regular file");
    }
    if (static_cast<uint64_t>(st.st_size) > kMaxFileBytes) {
        ::close(fd);
        return fail(fmt::format("the file is larger than the {} MiB limit", kMaxFileBytes >> 20));
    }
    out.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before it got any data; trying again loses nothing.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first because close may overwrite errno.
            const int err = errno;
            ::close(fd);
            return fail(std::string("cannot read the file: ") + std::strerror(err));
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
        // A file that grows while it is read stops at the limit too.
        if (out.size() > kMaxFileBytes) {
            ::close(fd);
            return fail(
                fmt::format("the file is larger than the {} MiB limit", kMaxFileBytes >> 20));
        }
    }
    ::close(fd);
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
    // A list of its own, so that badDocs_ stores the errors of this file and not those the caller
    // had collected before.
    std::vector<DataError> errs;
    if (!ReadFile(path, text, errs)) {
        // A missing file is not remembered, so one created later is found at the next request
        // without ClearCache.
        if (errs.empty()) return nullptr;
        badDocs_[path] = errs;
        errors.insert(errors.end(), errs.begin(), errs.end());
        return nullptr;
    }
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
    // The pointer leads into the document that docs_ shares ownership of; do not keep it across
    // ClearCache, SetRoot, AddFile or SetStandIn.
    return doc ? &doc->root : nullptr;
}

bool AssetDatabase::LoadText(const std::string& path, std::string& out,
                             std::vector<DataError>& errors) {
    return ReadFile(path, out, errors);
}

namespace {
DataError TooDeep() {
    // No file: the error belongs where the template is named.
    return DataError{"", "", 0, 0,
                     fmt::format("objects nest deeper than {} levels (through the templates "
                                 "they instantiate)",
                                 kMaxNestingDepth)};
}
}  // namespace

void AssetDatabase::SetStandIn(const std::string& path, const std::string& standIn) {
    if (standIn.empty() || standIn == path) {
        standIns_.erase(path);
    } else {
        standIns_[path] = standIn;
    }
    // What was compiled holds the template it named then.
    ClearCache();
}

std::shared_ptr<const TemplateAsset> AssetDatabase::LoadTemplate(const std::string& asked,
                                                                 std::vector<DataError>& errors,
                                                                 int depth) {
    const auto standIn = standIns_.find(asked);
    // Looked up once, not followed further: with A replaced by B and B by C, asking for A gives B.
    // Caches and the loop check below work with the replaced path.
    const std::string& path = standIn == standIns_.end() ? asked : standIn->second;
    if (auto it = templates_.find(path); it != templates_.end()) {
        // A cached template may fit in one place and not in a deeper one, so its height is checked
        // at each use. A template of height 3 fits at kMaxNestingDepth - 3 and fails one level
        // further down. The failure is not stored in badTemplates_, since a shallower use can
        // still succeed.
        if (depth + it->second->height <= kMaxNestingDepth) return it->second;
        errors.push_back(TooDeep());
        return nullptr;
    }
    if (auto it = badTemplates_.find(path); it != badTemplates_.end()) {
        errors.insert(errors.end(), it->second.begin(), it->second.end());
        return nullptr;
    }
    // Stops a chain of files before it runs the stack out; nothing of this file is read yet.
    if (depth > kMaxNestingDepth) {
        errors.push_back(TooDeep());
        return nullptr;
    }
    // A path already on loading_ is being compiled further out, so compiling it again would not
    // end. With loading_ holding main, a, b and a request for a, the message shows "a -> b -> a"
    // and leaves out main, which is not part of the loop.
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
        // Without errors the file is just missing: nothing is remembered, and the caller reports
        // it.
        if (!errs.empty()) {
            badTemplates_[path] = errs;
            errors.insert(errors.end(), errs.begin(), errs.end());
        }
        return nullptr;
    }
    // The path must be on the stack during CompileObject, as nested templates come back through
    // LoadTemplate, and off it before any return, or later requests would look like loops.
    loading_.push_back(path);
    auto t = std::make_shared<TemplateAsset>();
    t->path = path;
    t->doc = doc;
    size_t before = errs.size();
    PlanSize size;
    CompileObject(*doc, doc->root, "", *this, t->root, errs, &size, depth);
    t->objectCount = size.objects;
    t->height = size.height;
    loading_.pop_back();
    // Done before the errors are stored, so repeated ones carry their line and column as well.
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
                                                                   std::vector<DataError>& errors,
                                                                   int depth) {
    // The node is copied into a document of its own, which the template keeps alive. The path of
    // the template stays empty and nothing is cached; pointer tells where the node sits in file,
    // so errors can still be placed there.
    auto doc = std::make_shared<FileDoc>();
    doc->path = file;
    doc->root = node;
    auto t = std::make_shared<TemplateAsset>();
    t->doc = doc;
    size_t before = errors.size();
    PlanSize size;
    CompileObject(*doc, doc->root, pointer, *this, t->root, errors, &size, depth);
    t->objectCount = size.objects;
    t->height = size.height;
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
        // Nothing names a scene here: a path error is the scene's own.
        for (size_t k = before; k < errors.size(); ++k) {
            if (errors[k].file.empty()) errors[k].file = path;
        }
        return nullptr;
    }
    auto scene = CompileScene(doc, *this, errors);
    // Runs over the caller's whole list; entries that already have a line are left as they are.
    Locate(errors);
    return scene;
}

void AssetDatabase::Locate(std::vector<DataError>& errors) const {
    for (DataError& e : errors) {
        if (e.line > 0) continue;
        // Only files parsed successfully are in docs_, so errors about others keep the position
        // they came with.
        auto it = docs_.find(e.file);
        if (it == docs_.end()) continue;
        std::vector<DataError> one{e};
        // The qualified name is needed because the member function hides the free one, which takes
        // a list; hence the list of one.
        engine::Locate(*it->second, one);
        e = one[0];
    }
}

}  // namespace engine
