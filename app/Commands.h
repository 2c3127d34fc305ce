#pragma once
// The sub-commands of the fanus program; each returns the process exit code.
#include <string>
#include <vector>

namespace fanus::app {

int RunPlay(const std::vector<std::string>& args);
int RunSim(const std::vector<std::string>& args);
int RunValidate(const std::vector<std::string>& args);
int RunSound(const std::vector<std::string>& args);
int RunBake(const std::vector<std::string>& args);

}  // namespace fanus::app
