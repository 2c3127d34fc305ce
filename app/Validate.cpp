#include <cstdio>

#include "app/Commands.h"

namespace fanus::app {

int RunValidate(const std::vector<std::string>& args) {
    for (const auto& a : args) {
        if (a == "--help") {
            std::printf("usage: fanus validate [DATA_DIR]\n  checks every data file\n");
            return 0;
        }
    }
    std::printf("validate: nothing to check yet\n");
    return 0;
}

}  // namespace fanus::app
