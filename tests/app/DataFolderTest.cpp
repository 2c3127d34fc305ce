/*
 * Checks how the data folder is chosen, in two halves. The search takes four candidate places in
 * order of priority and is run on a throwaway tree under the test temp directory. The gathering of
 * those places is checked against the real environment and the path of the running test program.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/DataFolder.h"

namespace {

namespace fs = std::filesystem;
using fanus::app::DataFolderPlaces;
using fanus::app::FindDataFolder;

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's tree.
        root = fs::path(::testing::TempDir()) / ("data_folder_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "prefix/share/fanus-run/data");
        fs::create_directories(root / "source/data");
        installed = root / "prefix/share/fanus-run/data";
        source = root / "source/data";
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root, installed, source;
};

TEST_F(DataFolderTest, OptionThenEnvironmentThenInstalledThenSourceTree) {
    const fs::path missing = root / "missing";
    std::ofstream(root / "file") << "not a folder";
    // An option or environment value comes back as given, with no check that it exists: the first
    // case gets back a path that was never created. Only the installed place must be a real
    // directory before it beats the source tree.
    struct Case {
        const char* name;
        std::string option, environment;
        fs::path installed, source;
        std::string found;
    } cases[] = {
        {"the option first, even when it is missing", missing.string(), "env", installed, source,
         missing.string()},
        {"then the environment, as given", "", "/somewhere/else", installed, source,
         "/somewhere/else"},
        {"then the folder installed beside the program", "", "", installed, source,
         installed.string()},
        {"then the source tree's", "", "", missing, source, source.string()},
        {"an installed file is no folder", "", "", root / "file", source, source.string()},
        {"with no installed folder known, the source tree's", "", "", {}, source, source.string()},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(FindDataFolder({c.option, c.environment, c.installed, c.source}, error), c.found)
            << c.name;
        EXPECT_EQ(error, "") << c.name;
    }
}

// The two places fail differently, one being a plain file and the other absent, yet both are
// passed over and the result is empty.
TEST_F(DataFolderTest, NoFolderAnywhereIsSaidWithThePlacesLookedIn) {
    std::ofstream(root / "file") << "not a folder";
    const DataFolderPlaces places{"", "", root / "file", root / "gone"};
    std::string error;
    EXPECT_EQ(FindDataFolder(places, error), "");
    EXPECT_EQ(
        error,
        "no data folder: none is given with --data or FANUS_DATA_DIR, none is installed at '" +
            (root / "file").string() + "' and the source tree's '" + (root / "gone").string() +
            "' is gone");
}

TEST(ProgramDataPlaces, TheEnvironmentAndTheProgramsOwnFolders) {
    ::setenv("FANUS_DATA_DIR", "/from/env", 1);
    DataFolderPlaces p = fanus::app::ProgramDataPlaces("given");
    ::unsetenv("FANUS_DATA_DIR");
    EXPECT_EQ(p.option, "given");
    EXPECT_EQ(p.environment, "/from/env");
    // The variable was unset above, which also clears a value inherited from the shell, so an
    // unset variable must read as an empty string.
    EXPECT_EQ(fanus::app::ProgramDataPlaces("").environment, "");
    // Beside this very program, where the install rules put the data folder.
    const fs::path self = fs::read_symlink("/proc/self/exe");
    // Normalizing works on the text alone, so the installed folder need not exist here.
    EXPECT_EQ(p.installed, (self.parent_path() / FANUS_INSTALLED_DATA).lexically_normal());
    EXPECT_EQ(p.sourceTree, fs::path(FANUS_SOURCE_DIR) / "data");
}

}  // namespace
