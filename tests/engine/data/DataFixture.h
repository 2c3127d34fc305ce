/*
 * Gives data tests an engine whose files are texts in memory and whose log can be read back. A
 * test registers files with File, loads a scene with LoadOnly, and then looks at the objects
 * through Named or at the logged errors through Errors.
 */
#pragma once
// A fresh engine with a recording log and an in-memory data folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestComponents.h"
#include "engine/core/Engine.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/SceneManager.h"

class DataTest : public ::testing::Test {
protected:
    DataTest() : e({.consoleLog = false}), log(e.log.AddSink<engine::RecordingSink>()) {
        // The root lies apart from real data; a test that reads from disk sets its own.
        db().SetRoot(FANUS_SOURCE_DIR "/tests/engine/data/no-such-folder");
    }
    engine::AssetDatabase& db() { return e.GetService<engine::AssetDatabase>(); }
    engine::SceneManager& scenes() { return e.GetService<engine::SceneManager>(); }
    void File(const std::string& path, std::string text) { db().AddFile(path, std::move(text)); }
    // Loads path as the only scene of the build list.
    bool LoadOnly(const std::string& path, std::vector<engine::DataError>* errors = nullptr) {
        scenes().SetBuildList({path});
        std::vector<engine::DataError> errs;
        bool ok = scenes().LoadScene(0, errs);
        // A caller that passes errors checks them itself; otherwise each one fails the test.
        if (errors) *errors = errs;
        for (auto& x : errs) ADD_FAILURE_IF(errors == nullptr, x.ToString());
        return ok;
    }
    // By name among all live objects, active or not.
    engine::SceneObject* Named(const std::string& name) const {
        for (engine::SceneObject* o : e.AllObjects())
            if (o->name == name) return o;
        return nullptr;
    }
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& en : log.entries())
            if (en.level == engine::LogLevel::Error) out.push_back(en.text);
        return out;
    }

    // Must be declared before log, which is bound to a sink that e owns.
    engine::Engine e;
    engine::RecordingSink& log;

private:
    static void ADD_FAILURE_IF(bool cond, const std::string& what) {
        if (cond) ADD_FAILURE() << what;
    }
};
