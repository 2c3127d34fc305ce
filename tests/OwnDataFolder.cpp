// Linked into every test program: the process keeps its data (analytics, saves, screenshots) in a
// folder of its own below the one the test harness names in XDG_DATA_HOME, or below the system's
// temporary folder when run by hand, so that tests run side by side never share a file and none
// writes the user's data folder. The programs a test starts inherit it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

const bool kTestHasItsOwnDataFolder = [] {
    namespace fs = std::filesystem;
    const char* given = std::getenv("XDG_DATA_HOME");
    std::error_code ec;
    const fs::path base = given != nullptr && *given != '\0'
                              ? fs::path(given)
                              : fs::temp_directory_path(ec) / "fanus-tests";
    const fs::path own = base / std::to_string(::getpid());
    fs::remove_all(own, ec);  // left by an earlier process of the same number
    ::setenv("XDG_DATA_HOME", own.c_str(), 1);
    return true;
}();

}  // namespace
