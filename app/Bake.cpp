// fanus bake: runs the edit-time tools of a level file and writes the objects they make back
// into it, so that a designer edits a tool's fields and bakes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Args.h"
#include "app/Commands.h"
#include "app/DataFolder.h"
#include "engine/core/Engine.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Bake.h"
#include "engine/data/JsonFormat.h"

namespace fanus::app {
namespace {

namespace fs = std::filesystem;

void PrintBakeHelp() {
    std::printf(
        "usage: fanus bake LEVEL_FILE [--data DIR]\n"
        "  runs the edit-time tools of LEVEL_FILE (a template or scene of the data folder: the\n"
        "  pattern and row spawners, the hollow squares, the jump-pad areas, the pools and the\n"
        "  vacuums) and writes the objects they make into\n"
        "  the file, marked \"baked\", in place of those of the last bake. A file that would not\n"
        "  change is left as it is; fanus validate warns about files whose bake is stale.\n"
        "  --data DIR  the data folder (default: the one that holds LEVEL_FILE, else the\n"
        "              program's)\n");
}

// The nearest folder above file that holds a build list.
fs::path EnclosingDataFolder(const fs::path& file) {
    // Climbs from the file's own folder: for /d/data/scenes/a.json with a build list in /d/data it
    // returns /d/data. Errors while looking count as not found.
    std::error_code ec;
    for (fs::path p = file.parent_path(); !p.empty(); p = p.parent_path()) {
        if (fs::exists(p / "build.json", ec)) return p;
        // The parent of a root path is the root itself, so the loop would not end without this
        // test.
        if (p == p.root_path()) break;
    }
    // Empty tells RunBake to go on to the program's own data places.
    return {};
}

// Writes beside the file and renames over it, so a failed write leaves the old file whole.
bool WriteFile(const fs::path& path, const std::string& text, std::string& error) {
    // The same folder keeps both names on one file system, which a rename needs.
    const fs::path temp = path.string() + ".baking";
    {
        // Binary mode keeps the line endings just as the formatter made them.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes the buffer, so the test after it also catches a write that fails only at
        // the end, such as on a full disk.
        out.close();
        if (!out) {
            error = "cannot write " + temp.string();
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        error = "cannot replace " + path.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

// Returns 0 when the file was baked, was up to date or help was asked for, 2 for a bad command
// line, and 1 when a path, the bake or the write fails. The engine is created only after the
// arguments and paths have passed.
int RunBake(const std::vector<std::string>& args) {
    std::string file, dataOption;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            PrintBakeHelp();
            return 0;
        }
        if (a == "--data") {
            // OptionValue moves i onto the folder, so the loop does not take it for the level
            // file.
            const std::string* v = OptionValue("bake", args, i, "a folder");
            if (v == nullptr) return 2;
            dataOption = *v;
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "bake: unknown option '%s'\n", a.c_str());
            return 2;
        } else if (file.empty()) {
            file = a;
        } else {
            std::fprintf(stderr, "bake: one level file at a time, got '%s' too\n", a.c_str());
            return 2;
        }
    }
    if (file.empty()) {
        std::fprintf(stderr, "bake: which level file? (fanus bake LEVEL_FILE)\n");
        return 2;
    }
    std::error_code ec;
    // Links and ".." are resolved first because lexically_relative below compares only the text of
    // the paths. The weak form accepts a path that does not exist, which the next test then
    // reports.
    const fs::path level = fs::weakly_canonical(fs::absolute(file, ec), ec);
    if (!fs::is_regular_file(level, ec)) {
        std::fprintf(stderr, "bake: no level file '%s'\n", file.c_str());
        return 1;
    }
    // The folder comes from --data, else from the nearest build list above the level, else from
    // the program's places. Only that last search fills error.
    std::string dir = dataOption;
    if (dir.empty()) dir = EnclosingDataFolder(level).string();
    std::string error;
    if (dir.empty()) dir = FindDataFolder(ProgramDataPlaces(""), error);
    if (dir.empty()) {
        std::fprintf(stderr, "bake: %s\n", error.c_str());
        return 1;
    }
    const fs::path root = fs::weakly_canonical(fs::absolute(dir, ec), ec);
    const fs::path rel = level.lexically_relative(root);
    // With root /d/data, /d/data/scenes/a.json gives scenes/a.json, while /d/other/a.json gives
    // ../other/a.json and is refused. An empty result means the two paths have no relation, as
    // with different drives.
    if (rel.empty() || *rel.begin() == "..") {
        std::fprintf(stderr, "bake: '%s' is not inside the data folder '%s'\n", file.c_str(),
                     dir.c_str());
        return 1;
    }

    engine::Engine e{
        engine::EngineOptions{.consoleLog = true, .consoleLevel = engine::LogLevel::Warning}};
    auto& db = e.GetService<engine::AssetDatabase>();
    db.SetRoot(root.string());
    // The database gets the name relative to its root, with forward slashes on every platform.
    const engine::BakeResult r = engine::BakeFile(e, db, rel.generic_string());
    // Printed before ok is looked at, so problems show even when the bake went through.
    for (const auto& x : r.errors) std::printf("%s/%s\n", dir.c_str(), x.ToString().c_str());
    if (!r.ok) {
        std::fprintf(stderr, "bake: %s was not baked\n", file.c_str());
        return 1;
    }
    // Leaves before WriteFile, so an unchanged file keeps its modification time.
    if (!r.changed) {
        std::printf("bake: %s is up to date (%d tool%s, %d baked object%s)\n", file.c_str(),
                    r.tools, r.tools == 1 ? "" : "s", r.objects, r.objects == 1 ? "" : "s");
        return 0;
    }
    if (!WriteFile(level, engine::FormatJson(r.output), error)) {
        std::fprintf(stderr, "bake: %s\n", error.c_str());
        return 1;
    }
    std::printf("bake: %s: %d tool%s, %d baked object%s written\n", file.c_str(), r.tools,
                r.tools == 1 ? "" : "s", r.objects, r.objects == 1 ? "" : "s");
    return 0;
}

}  // namespace fanus::app
