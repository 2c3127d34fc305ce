/*
 * Takes carried bills one at a time and turns them into saved levels. Update counts the time
 * inside and asks the money stack to move a bill; the bill's arrival calls DepositMoney, which
 * moves one unit from the level money to the area's count and then either saves that count or
 * raises the level. OnCreate has to run first, because it builds the save key and loads the level
 * that the later steps check with HasLevel before indexing levels.
 */
#include "idle/DepositMoneyArea.h"

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "idle/MoneyStack.h"
#include "template/managers/GameManager.h"
#include "template/ui/TextController.h"

namespace ActionIdleMovement {

void DepositMoneyArea::OnCreate() {
    engine::KeyValueStore& store = engine().store();
    moneyKey_ = SaveId + "_money";
    level = store.GetInt(SaveId, 0);
    _currentDepositedMoney = store.GetInt(moneyKey_, 0);
    // A saved level can lie outside levels, for instance after the list was shortened. The visuals
    // then stay as the scene has them and onLevelChanged is not raised.
    if (!HasLevel()) {
        engine::Log::Error("No level: {}", level);
        return;
    }
    UpdateLevelVisual();
    onLevelChanged.Invoke(level);
}

void DepositMoneyArea::Start() {
    engine::LogDataProblems(*this);
    _moneyStack = MoneyStack::Request();
    UpdateMoneyLabel();
}

void DepositMoneyArea::Update() {
    // An area whose saved level it does not have takes nothing: there is no price to count to.
    if (!_isInside || IsMaxLevel() || !HasLevel()) return;
    _timer += engine().time.deltaTime;
    // Past depositPeriod this asks for a bill on each frame inside, so the pace of the bills is
    // set by MoveMoney, not by the timer.
    if (_timer > depositPeriod) TryToRetrieveMoney();
}

void DepositMoneyArea::OnTriggerEnter(engine::Collider& other) {
    if (other.CompareTag("Player")) _isInside = true;
}

void DepositMoneyArea::OnTriggerExit(engine::Collider& other) {
    if (other.CompareTag("Player")) _isInside = false;
}

int DepositMoneyArea::requiredMoneyToNextLevel() const {
    if (IsMaxLevel() || !HasLevel()) return 0;
    return levels[static_cast<size_t>(level)].priceToNextLevel - _currentDepositedMoney;
}

void DepositMoneyArea::TryToRetrieveMoney() {
    if (!_moneyStack || _moneyStack->NumberOfMoney() == 0) return;
    const engine::Vec3 target = origin ? origin->position() : transform().position();
    // The callback runs when the bill lands, and the area may be gone by then, so it holds a Ref
    // and tests it instead of capturing a bare this.
    _moneyStack->MoveMoney(target, [area = engine::Ref<DepositMoneyArea>(this)] {
        if (area) area->DepositMoney();
    });
}

void DepositMoneyArea::DepositMoney() {
    auto gm = TamselTemplate::Managers::GameManager::Request();
    // The payment comes out of the level money, not the stack: a bill that lands when none is left
    // counts for nothing.
    if (!gm || gm->LevelMoney() <= 0) return;
    gm->SetLevelMoney(gm->LevelMoney() - 1);
    ++_currentDepositedMoney;
    engine::KeyValueStore& store = engine().store();
    // With a price of 10 and 8 paid, this bill leaves 1 to pay, so the label and the saved count
    // change. With 9 paid it leaves 0 and the level rises. The result is also 0 at the maximum
    // level, hence the separate test below.
    if (requiredMoneyToNextLevel() > 0) {
        UpdateMoneyLabel();
    } else if (!IsMaxLevel() && HasLevel()) {
        ++level;
        _currentDepositedMoney = 0;
        // The new level and its empty count in one write: a crash between two writes would
        // keep the old level's count on the new level.
        const engine::StoreEntry save[] = {{SaveId, level}, {moneyKey_, 0}};
        store.SetBatch(save);
        onLevelChanged.Invoke(level);
        UpdateLevelVisual();
        UpdateMoneyLabel();
        // The batch has already stored the zero count, so the single write below is not needed.
        return;
    }
    store.SetInt(moneyKey_, _currentDepositedMoney);
}

void DepositMoneyArea::UpdateLevelVisual() {
    // Hiding the visuals before showing one keeps a visual that two levels share visible at the
    // end.
    for (const Level& l : levels) {
        if (engine::SceneObject* visual = l.levelVisual.Get()) visual->SetActive(false);
    }
    if (!HasLevel()) return;
    if (engine::SceneObject* visual = levels[static_cast<size_t>(level)].levelVisual.Get()) {
        visual->SetActive(true);
    }
}

void DepositMoneyArea::UpdateMoneyLabel() {
    if (moneyField) moneyField->UpdateText(std::to_string(requiredMoneyToNextLevel()));
}

void DepositMoneyArea::CheckData(std::vector<std::string>& problems) const {
    if (levels.empty())
        problems.push_back("it has no levels: give it at least one, the last is its maximum");
    if (SaveId.empty()) {
        problems.push_back("'SaveId' is empty; every area needs a key of its own");
        return;
    }
    for (const DepositMoneyArea* other : engine().FindObjectsOfType<DepositMoneyArea>(true)) {
        if (other == this || other->SaveId != SaveId) continue;
        problems.push_back(fmt::format(
            "the SaveId '{}' is also the SaveId of the area on '{}'; two areas with one SaveId "
            "share their saved progress",
            SaveId, other->sceneObject().name));
    }
}

void DepositMoneyArea::Level::Reflect(engine::RecordReflector<Level>& r) {
    r.Field("priceToNextLevel", &Level::priceToNextLevel, engine::NonNegative);
    r.Field("levelVisual", &Level::levelVisual);
}

void DepositMoneyArea::Reflect(engine::Reflector<DepositMoneyArea>& r) {
    using C = DepositMoneyArea;
    r.Field("SaveId", &C::SaveId);
    r.Field("levels", &C::levels);
    r.Field("_currentDepositedMoney", &C::_currentDepositedMoney);
    r.Field("level", &C::level);
    r.Field("moneyField", &C::moneyField);
    r.Field("origin", &C::origin);
    r.Field("depositPeriod", &C::depositPeriod);
    r.Method("TryToRetrieveMoney", &C::TryToRetrieveMoney);
    r.Method("UpdateLevelVisual", &C::UpdateLevelVisual);
    r.Method("UpdateMoneyLabel", &C::UpdateMoneyLabel);
}

}  // namespace ActionIdleMovement

ENGINE_REFLECT(ActionIdleMovement::DepositMoneyArea)
