#include <cstdio>

#include "app/Commands.h"

namespace fanus::app {

int RunDemo(float seconds);

int RunPlay(const std::vector<std::string>& args) {
    for (const auto& a : args) {
        if (a == "--help") {
            std::printf("usage: fanus play\n  runs the game (for now a headless demo scene)\n");
            return 0;
        }
    }
    std::printf("fanus play: no window yet; running the headless demo scene\n");
    return RunDemo(4.0f);
}

}  // namespace fanus::app
