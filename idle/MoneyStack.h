#pragma once
// The money the idle area's character carries on its back: bills picked up hop into the next
// free cell of a 3D grid and form a block; deposit areas take them back last in, first out, one
// bill in flight at a time. Bills made by the object pool go back to it instead of being
// destroyed.
#include <vector>

#include "engine/data/DataCheck.h"
#include "engine/data/ReflectFwd.h"
#include "idle/IWallet.h"
#include "template/helper/Grid3D.h"
#include "template/helper/Singleton.h"

namespace ActionIdleMovement {

class MoneyStack : public TamselTemplate::Helper::Singleton<MoneyStack>,
                   public IWallet,
                   public engine::DataChecked {
public:
    static void Reflect(engine::Reflector<MoneyStack>& r);

    // A bill's scale is multiplied by this as it lands on the stack.
    float scaleFactor = 0.5f;
    // Seconds of every hop onto and off the stack.
    float jumpMoneyDuration = 0.5f;
    engine::Ref<TamselTemplate::Helper::Grid3D> Grid;
    // Carried bills in the order they were placed; the one in flight stays listed until it lands.
    std::vector<engine::Ref<engine::SceneObject>> _collectedMoneys;
    // A bill is on its way to a deposit area.
    bool _isSpending = false;

    int NumberOfMoney() const { return static_cast<int>(_collectedMoneys.size()); }
    // Puts a bill on the stack. With the grid full it stays where it is, riding along with the
    // character, and is not counted.
    void CollectMoney(engine::SceneObject& money);
    // Sends the top bill on a jump to movePosition and calls back when it has landed. Does
    // nothing, and never calls back, while a bill is in flight or when none is carried. A bill
    // in flight that was destroyed (a scene change, a new level) no longer holds the stack back.
    void MoveMoney(const engine::Vec3& movePosition,
                   TamselTemplate::Helper::TamselCallback onMovementComplete) override;
    // Drops every bill, the one in flight too, and frees every cell.
    void ClearStack();
    // Removes and destroys the bill that has landed.
    void DestroyStackMoney();
    // The bill in flight; empty when none.
    engine::Ref<engine::SceneObject> spendingMoney() const { return _spendingMoney; }

    void CheckData(std::vector<std::string>& problems) const override;

    void Start() override;
    void OnDestroy() override;

private:
    void Landed();
    void ForgetLostMoney();
    void Dispose(engine::SceneObject& money);

    engine::Ref<engine::SceneObject> _spendingMoney;
    TamselTemplate::Helper::TamselCallback _onSpent;
};

}  // namespace ActionIdleMovement
