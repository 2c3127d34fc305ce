// The fanus program: play (window, or headless until one exists), sim (headless autoplay),
// validate (data check), sound (renders sound recipes and music) and bake (edit-time tools).
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/Commands.h"
#include "engine/core/Application.h"

namespace {

void PrintHelp() {
    std::printf(
        "usage: fanus <command> [options]\n"
        "\n"
        "commands:\n"
        "  play       start the game\n"
        "  sim        play levels headless with a fixed step\n"
        "  validate   check a data folder (default: data)\n"
        "  sound      render sound recipes and music, print their figures, write WAV files\n"
        "  bake       run the edit-time tools of a level file and write what they make into it\n"
        "  help       show this text (also --help)\n"
        "  version    show the program's version (also --version)\n"
        "\n"
        "Run 'fanus <command> --help' for the options of a command.\n");
}

}  // namespace

// Exit status is 2 when the command is absent or unknown, 0 after help or version, and otherwise
// whatever the command's Run function returns.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The empty() test must come first: the short circuit keeps args[0] from being read in an
    // empty vector.
    if (args.empty() || args[0] == "help" || args[0] == "--help" || args[0] == "-h") {
        PrintHelp();
        // Help that was asked for is a success, while a bare call is a usage error, so a script
        // sees 2 even though the same text is printed.
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "version" || args[0] == "--version") {
        std::printf("fanus %s\n", engine::BuildVersion());
        return 0;
    }
    // The name is copied before the erase shifts the rest down, so each command gets its options
    // alone: "fanus sim --help" reaches RunSim as {"--help"}.
    std::string command = args[0];
    args.erase(args.begin());
    if (command == "play") return fanus::app::RunPlay(args);
    if (command == "sim") return fanus::app::RunSim(args);
    if (command == "validate") return fanus::app::RunValidate(args);
    if (command == "sound") return fanus::app::RunSound(args);
    if (command == "bake") return fanus::app::RunBake(args);
    std::fprintf(stderr, "fanus: unknown command '%s'\n\n", command.c_str());
    PrintHelp();
    return 2;
}
