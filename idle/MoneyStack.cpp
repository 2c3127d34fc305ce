/*
 * Carries bills through two tweened trips: CollectMoney parents a bill to the stack and hops it
 * into a grid cell, and MoveMoney detaches the top one and jumps it to a target. The jump ends in
 * Landed, which removes the bill, reopens the stack for spending and then reports to the caller.
 * _isSpending, _spendingMoney and _onSpent describe the single flight. ClearStack, tied to the
 * new-level event, resets the list, the grid and the flight.
 */
#include "idle/MoneyStack.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/pool/Pool.h"
#include "engine/tween/Tween.h"
#include "template/controllers/GameController.h"

namespace ActionIdleMovement {

void MoneyStack::Start() {
    engine::LogDataProblems(*this);
    if (auto game = TamselTemplate::Controllers::GameController::Instance()) {
        game->OnNewLevelLoaded.Subscribe(this, &MoneyStack::ClearStack);
    }
}

void MoneyStack::OnDestroy() {
    // A bill in flight has left the character: it would land with no one to take it.
    if (engine::SceneObject* flying = _spendingMoney.Get()) Dispose(*flying);
}

void MoneyStack::CollectMoney(engine::SceneObject& money) {
    engine::Transform& t = money.transform();
    // A bill still popping in is taken at its full size.
    engine::tween::Kill(t, true);
    t.SetParent(&transform(), true);
    const std::optional<engine::Vec3> cell =
        Grid ? Grid->RequestNextPosition() : std::optional<engine::Vec3>();
    // With no grid or no free cell the bill is already a child of the stack but stays out of
    // _collectedMoneys, so MoveMoney cannot spend it.
    if (!cell) return;
    // The hop is aimed in the stack's own space, so it keeps its course while the character moves.
    const engine::Vec3 local = transform().InverseTransformPoint(*cell);
    engine::tween::LocalJump(t, local, 1.0f, 1, jumpMoneyDuration);
    engine::tween::Scale(t, t.localScale() * scaleFactor, jumpMoneyDuration);
    engine::tween::LocalRotate(t, engine::Vec3(0.0f), jumpMoneyDuration);
    _collectedMoneys.emplace_back(money);
}

void MoneyStack::MoveMoney(const engine::Vec3& movePosition,
                           TamselTemplate::Helper::TamselCallback onMovementComplete) {
    // A flight whose bill is gone cannot finish by itself; it is cleared first, or the next test
    // would refuse further spending.
    if (_isSpending && !_spendingMoney) ForgetLostMoney();
    if (_isSpending) return;
    while (!_collectedMoneys.empty() && !_collectedMoneys.back()) _collectedMoneys.pop_back();
    if (_collectedMoneys.empty()) return;
    _isSpending = true;
    engine::SceneObject& money = *_collectedMoneys.back();
    _spendingMoney = money;
    _onSpent = std::move(onMovementComplete);
    engine::Transform& t = money.transform();
    // A bill still hopping onto the back settles in its cell first, so that one path moves it.
    engine::tween::Kill(t, true);
    t.SetParent(nullptr, true);
    engine::tween::Jump(t, movePosition, 3.0f, 1, jumpMoneyDuration)
        .OnComplete([stack = engine::Ref<MoneyStack>(this)] {
            if (stack) stack->Landed();
        });
    // The cell is freed at take-off, while the list entry stays until Landed.
    if (Grid) Grid->ClearLastPosition();
}

void MoneyStack::Landed() {
    DestroyStackMoney();
    _isSpending = false;
    // The callback is moved out and the flight closed before the call, so done may start the next
    // MoveMoney without its new _onSpent being wiped.
    TamselTemplate::Helper::TamselCallback done = std::move(_onSpent);
    _onSpent = nullptr;
    if (done) done();
}

void MoneyStack::ForgetLostMoney() {
    // Its tween stopped with it, so the landing never ran.
    std::erase_if(_collectedMoneys, [](const engine::Ref<engine::SceneObject>& m) { return !m; });
    _isSpending = false;
    _spendingMoney.Reset();
    _onSpent = nullptr;
}

void MoneyStack::DestroyStackMoney() {
    engine::SceneObject* money = _spendingMoney.Get();
    if (money == nullptr) return;
    // Bills collected during the flight are appended behind this one, so it is searched for rather
    // than popped off the end.
    auto it = std::find(_collectedMoneys.begin(), _collectedMoneys.end(), _spendingMoney);
    if (it != _collectedMoneys.end()) _collectedMoneys.erase(it);
    _spendingMoney.Reset();
    Dispose(*money);
}

void MoneyStack::ClearStack() {
    // A bill in flight is still listed, so this loop disposes of it too; its callback is dropped
    // uncalled.
    for (const engine::Ref<engine::SceneObject>& m : _collectedMoneys) {
        if (engine::SceneObject* money = m.Get()) Dispose(*money);
    }
    _collectedMoneys.clear();
    if (Grid) Grid->ClearFilledPositions();
    _isSpending = false;
    _spendingMoney.Reset();
    _onSpent = nullptr;
}

void MoneyStack::Dispose(engine::SceneObject& money) {
    if (engine::Pool::IsSpawned(money)) {
        // A pooled bill keeps its tweens through a despawn: they would still move it when it
        // comes back.
        engine::tween::Kill(money.transform());
        engine::Pool::Despawn(money);
    } else {
        engine().Destroy(money);
    }
}

void MoneyStack::CheckData(std::vector<std::string>& problems) const {
    if (!Grid) problems.push_back("'Grid' is not set; no bill can be carried");
}

void MoneyStack::Reflect(engine::Reflector<MoneyStack>& r) {
    using C = MoneyStack;
    r.Field("scaleFactor", &C::scaleFactor);
    r.Field("jumpMoneyDuration", &C::jumpMoneyDuration);
    r.Field("Grid", &C::Grid);
    r.Method("ClearStack", &C::ClearStack);
}

}  // namespace ActionIdleMovement

ENGINE_REFLECT(ActionIdleMovement::MoneyStack)
