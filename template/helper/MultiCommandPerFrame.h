#pragma once
// Runs a command a given number of times spread over a bounded time: one run per command period
// (several in one long frame), the runs' indices counting from 0. Once every run is done it
// raises OnCommandsCompleted, logs the time taken and removes its own object.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/data/ReflectFwd.h"

namespace TamselTemplate::Helper {

class MultiCommandPerFrame : public engine::Component {
public:
    using MultiCommand = std::function<void(int index)>;

    static void Reflect(engine::Reflector<MultiCommandPerFrame>& r);

    // A new object "multi_command" in the current engine running command numberOfCommand times,
    // one per min(maximumPeriod, maxTotalDuration / numberOfCommand) seconds.
    static MultiCommandPerFrame& Create(MultiCommand command, int numberOfCommand,
                                        float maxTotalDuration, float maximumPeriod);

    float remainderTimer = 0.0f;
    engine::Event<> OnCommandsCompleted;
    float bornTime = 0.0f;

    float commandPeriod() const { return _commandPeriod; }
    int commandCounter() const { return _commandCounter; }

    void Start() override;
    void Update() override;

private:
    void Complete();

    float _commandPeriod = 0.0f;
    int _totalCommandCount = 0;
    MultiCommand _command;
    int _commandCounter = 0;
    bool _completed = false;
};

}  // namespace TamselTemplate::Helper
