/*
 * Gathers the candidate folders in one step and chooses among them in another, so the choice rests
 * on the places passed in and on what exists on disk.
 */
#include "app/DataFolder.h"

#include <cstdlib>
#include <system_error>

namespace fanus::app {

namespace fs = std::filesystem;

DataFolderPlaces ProgramDataPlaces(const std::string& option) {
    DataFolderPlaces p;
    p.option = option;
    if (const char* env = std::getenv("FANUS_DATA_DIR")) p.environment = env;
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    // Built from the program's own path, not the working directory; if the link cannot be read,
    // installed stays empty and the search skips it.
    if (!ec) p.installed = (program.parent_path() / FANUS_INSTALLED_DATA).lexically_normal();
    p.sourceTree = FANUS_SOURCE_DATA;
    return p;
}

std::string FindDataFolder(const DataFolderPlaces& places, std::string& error) {
    if (!places.option.empty()) return places.option;
    if (!places.environment.empty()) return places.environment;
    std::error_code ec;
    for (const fs::path& p : {places.installed, places.sourceTree}) {
        // With ec, a place that cannot be examined counts as absent instead of throwing.
        if (!p.empty() && fs::is_directory(p, ec)) return p.string();
    }
    error = "no data folder: none is given with --data or FANUS_DATA_DIR, none is installed at '" +
            places.installed.string() + "' and the source tree's '" + places.sourceTree.string() +
            "' is gone";
    return {};
}

}  // namespace fanus::app
