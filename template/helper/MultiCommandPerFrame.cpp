/*
 * Spreads many calls of one command over several frames. Create sets the command, the count and
 * the period; Start notes the time, and Update turns elapsed time into a number of runs. Complete
 * ends the work from either Start or Update, and _completed keeps it from happening twice.
 */
#include "template/helper/MultiCommandPerFrame.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"

namespace TamselTemplate::Helper {

MultiCommandPerFrame& MultiCommandPerFrame::Create(MultiCommand command, int numberOfCommand,
                                                   float maxTotalDuration, float maximumPeriod) {
    engine::Engine& e = engine::Engine::Current();
    engine::Engine::CreationBatch batch(e);
    auto& spreader = e.CreateObject("multi_command").AddComponent<MultiCommandPerFrame>();
    spreader._command = std::move(command);
    spreader._totalCommandCount = numberOfCommand;
    // The shorter period wins: 100 commands in 2 seconds with a maximumPeriod of 0.1 gives 0.02.
    // The division is in float, so a count of 0 does not trap.
    spreader._commandPeriod =
        std::min(maximumPeriod, maxTotalDuration / static_cast<float>(numberOfCommand));
    return spreader;
}

void MultiCommandPerFrame::Start() {
    bornTime = static_cast<float>(engine().time.time);
    // Nothing to run: done at once, rather than waiting for a counter that never moves.
    if (_totalCommandCount <= 0) Complete();
}

void MultiCommandPerFrame::Update() {
    // Start may already have completed the work, so a later Update must not complete it again.
    if (_completed) return;
    remainderTimer += engine().time.deltaTime;
    // A period of 0 (or less) would run everything at once; so does a zero-length budget.
    const float k = _commandPeriod > 0.0f ? std::floor(remainderTimer / _commandPeriod)
                                          : static_cast<float>(_totalCommandCount);
    if (k < 1.0f) return;
    // Limiting k while it is still a float keeps a very long frame from overflowing the conversion
    // to int.
    const int runs = static_cast<int>(std::min(k, static_cast<float>(_totalCommandCount)));
    for (int i = 0; i < runs && _commandCounter < _totalCommandCount; ++i) {
        const int index = _commandCounter;
        // An empty command still counts its runs, so completion is reached all the same.
        if (_command) engine().SafeCall(this, "command", [&] { _command(index); });
        ++_commandCounter;
        if (_commandCounter == _totalCommandCount) break;
    }
    // Keeps the unused time: a 0.05 second frame with period 0.02 makes 2 runs and carries 0.01
    // over.
    remainderTimer -= k * std::max(_commandPeriod, 0.0f);
    if (_commandCounter == _totalCommandCount) Complete();
}

void MultiCommandPerFrame::Complete() {
    _completed = true;
    // Raised before the object is destroyed, so listeners run first and their time is part of the
    // logged total.
    OnCommandsCompleted.Invoke();
    const double took = engine().time.time - static_cast<double>(bornTime);
    engine::Log::Info("Total time of commands {}", static_cast<float>(took));
    engine().Destroy(sceneObject());
}

void MultiCommandPerFrame::Reflect(engine::Reflector<MultiCommandPerFrame>& r) {
    (void)r;
}

}  // namespace TamselTemplate::Helper

ENGINE_REFLECT(TamselTemplate::Helper::MultiCommandPerFrame)
