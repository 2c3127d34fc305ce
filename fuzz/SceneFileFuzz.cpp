// Data files from the fuzzer: the input is split at NUL bytes into a scene file, two template
// files and a build list. Whatever they hold, loading must not crash, a refused load must leave
// the scene as it was and name its problems, and whatever was built must copy and write out.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "engine/core/Engine.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Reflect.h"
#include "engine/data/SceneManager.h"

using fuzzcheck::Check;

namespace {

// A scene that would build more objects than this is skipped: nested templates multiply, and a
// few kilobytes can describe millions of objects, which is slow but not wrong.
constexpr size_t kMaxObjects = 20000;

// FANUS_FUZZ_VERBOSE=1 prints the problems found, to see what an input reaches.
void Show(const char* what, const std::vector<engine::DataError>& errors) {
    static const bool verbose = std::getenv("FANUS_FUZZ_VERBOSE") != nullptr;
    if (!verbose) return;
    for (const auto& x : errors) std::fprintf(stderr, "%s: %s\n", what, x.ToString().c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    engine::Engine e({.consoleLog = false});
    auto& db = e.GetService<engine::AssetDatabase>();
    db.SetRoot("/nonexistent/fanus-fuzz-data");
    const char* names[] = {"scenes/s.json", "templates/a.json", "templates/b.json", "build.json"};
    // Files past the last part are missing.
    bool more = true;
    for (size_t i = 0; i < std::size(names) && more; ++i) {
        size_t end = in.find('\0');
        db.AddFile(names[i], std::string(in.substr(0, end)));
        more = end != std::string_view::npos;
        if (more) in.remove_prefix(end + 1);
    }

    // A kept object and a plain one, to see what a load replaces.
    engine::SceneObject& kept = e.CreateObject("Kept");
    kept.SetKeptAcrossLoads(true);
    engine::Ref<engine::SceneObject> old(&e.CreateObject("Old"));

    auto& scenes = e.GetService<engine::SceneManager>();
    std::vector<engine::DataError> errors;
    if (!scenes.LoadBuildList(errors)) {
        Check(!errors.empty());
        Show("build list", errors);
        scenes.SetBuildList({"scenes/s.json"});
    }
    for (int i = 0; i < scenes.sceneCount() && i < 4; ++i) {
        errors.clear();
        auto compiled = db.LoadScene(scenes.buildList()[size_t(i)], errors);
        if (compiled && compiled->objectCount > kMaxObjects) continue;
        errors.clear();
        size_t before = e.AllObjects().size();
        int loads = 0;
        uint64_t token = e.sceneLoaded.Subscribe([&loads] { ++loads; });
        bool ok = scenes.LoadScene(i, errors);
        e.sceneLoaded.Unsubscribe(token);
        Show("scene", errors);
        Check(ok == errors.empty());
        Check(loads == (ok ? 1 : 0));
        Check(kept.IsAlive());
        if (ok) Check(!old);
        if (!ok) Check(e.AllObjects().size() == before);
        // Every problem says where and what.
        for (const auto& x : errors) Check(!x.file.empty() && !x.message.empty());
    }

    for (const char* path : {"templates/a.json", "templates/b.json"}) {
        errors.clear();
        auto t = db.LoadTemplate(path, errors);
        if (!t || t->objectCount > kMaxObjects) continue;
        size_t before = e.AllObjects().size();
        engine::SceneObject* copy = engine::TryInstantiate(engine::Template(t), nullptr, errors);
        if (copy == nullptr) Check(e.AllObjects().size() == before);
        Show("template", errors);
    }

    // Live copies of whatever stands, then a frame for their Start and Update.
    std::vector<engine::Ref<engine::SceneObject>> roots;
    for (engine::SceneObject* o : e.RootObjects()) roots.emplace_back(o);
    for (auto& r : roots) {
        if (engine::SceneObject* o = r.Get())
            if (o != &kept) engine::Instantiate(*o, {1, 2, 3}, engine::math::Identity());
    }
    e.Step(1.0 / 60.0);
    for (engine::SceneObject* o : e.AllObjects()) {
        for (const auto& c : o->components()) {
            if (c->IsAlive() && engine::TypeRegistry::Instance().Of(*c) != nullptr)
                fuzzcheck::CheckRoundTrip(*c);
        }
    }
    return 0;
}
