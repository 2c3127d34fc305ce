#include <cstdio>

#include "app/Commands.h"

namespace fanus::app {

int RunDemo(float seconds);

int RunSim(const std::vector<std::string>& args) {
    for (const auto& a : args) {
        if (a == "--help") {
            std::printf("usage: fanus sim\n  plays the game headless with a fixed step\n");
            return 0;
        }
    }
    return RunDemo(4.0f);
}

}  // namespace fanus::app
