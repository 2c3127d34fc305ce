/*
 * Turns what a component's CheckData finds into logged errors, each naming the component's type
 * and its object.
 */
#include "engine/data/DataCheck.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

std::string DataProblemText(const Component& c, const std::string& problem) {
    return c.TypeName() + " on '" + c.sceneObject().name + "': " + problem;
}

bool LogDataProblems(const Component& c) {
    const auto* checked = dynamic_cast<const DataChecked*>(&c);
    // A component that has no check counts as free of problems.
    if (checked == nullptr) return true;
    std::vector<std::string> problems;
    checked->CheckData(problems);
    for (const std::string& p : problems) Log::Error(DataProblemText(c, p));
    return problems.empty();
}

}  // namespace engine
