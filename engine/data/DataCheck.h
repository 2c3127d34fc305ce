#pragma once
// A component whose fields can be wrong together in ways no single field read sees: a reference
// left empty, a part that is missing, sizes that cannot fit. `fanus validate` asks every such
// component of a file once the file is built aside (references resolved, no creation call run, only
// the file's own objects in the engine); the component asks again when it starts in the game and
// logs what it finds, so bad data is said in both places and crashes neither.
#include <string>
#include <vector>

namespace engine {

class Component;

class DataChecked {
public:
    virtual ~DataChecked() = default;
    // Appends one sentence per problem, without the component's name (the caller adds it). Reads
    // only fields and the objects of the engine; changes nothing.
    virtual void CheckData(std::vector<std::string>& problems) const = 0;
};

// "<Type> on '<object>': <problem>" for one problem of c.
std::string DataProblemText(const Component& c, const std::string& problem);
// Runs c's check and logs each problem as an error; true when there was none. c must derive from
// DataChecked.
bool LogDataProblems(const Component& c);

}  // namespace engine
