#pragma once
// Where a run finds the game's data folder, wherever the program is started from: the --data
// option, then FANUS_DATA_DIR, then the folder installed beside the program, then the data folder
// of the source tree the program was built from.
#include <filesystem>
#include <string>

namespace fanus::app {

struct DataFolderPlaces {
    std::string option;                // --data; empty when not given
    std::string environment;           // FANUS_DATA_DIR; empty when unset
    std::filesystem::path installed;   // the installed data folder of the running program
    std::filesystem::path sourceTree;  // the data folder of the source tree it was built from
};

// The places for the running program and the --data value given (empty when none).
DataFolderPlaces ProgramDataPlaces(const std::string& option);

// A given folder (option, else environment) is taken as it is, so that a wrong one is reported
// by name; else the first of the installed and the source-tree folder that exists. Empty, with
// the reason in error, when there is none.
std::string FindDataFolder(const DataFolderPlaces& places, std::string& error);

}  // namespace fanus::app
