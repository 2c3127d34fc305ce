#pragma once
// A patch of ground the idle area's character levels up by standing in it: once the character has
// spent depositPeriod seconds inside (over all its visits), carried bills jump one by one to
// origin, each landed bill counts toward the price of the next level, and the area then shows
// the next level's visual. Level and count are saved under SaveId and SaveId + "_money".
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/data/DataCheck.h"
#include "engine/data/ReflectFwd.h"

namespace engine {
class Collider;
}
namespace TamselTemplate::UI {
class TextController;
}

namespace ActionIdleMovement {

class MoneyStack;

class DepositMoneyArea : public engine::Component, public engine::DataChecked {
public:
    static void Reflect(engine::Reflector<DepositMoneyArea>& r);

    struct Level {
        static void Reflect(engine::RecordReflector<Level>& r);
        // Bills needed to leave this level (not used at the last one).
        int priceToNextLevel = 10;
        // Shown while the area is at this level.
        engine::Ref<engine::SceneObject> levelVisual;
        bool operator==(const Level&) const = default;
    };

    // The area's key in the save; unique per area.
    std::string SaveId = "deposit_area_1";
    // The last entry is the maximum level.
    std::vector<Level> levels;
    // Bills paid toward the next level; read from the save on creation.
    int _currentDepositedMoney = 0;
    // An index into levels; read from the save on creation.
    int level = 0;
    // Shows the bills still needed.
    engine::Ref<TamselTemplate::UI::TextController> moneyField;
    // Where the bills fly to (the area's own position when not set).
    engine::Ref<engine::Transform> origin;
    // Seconds inside before the first bill is sent.
    float depositPeriod = 0.3f;
    engine::Ref<MoneyStack> _moneyStack;
    bool _isInside = false;
    // Seconds spent inside over every visit; never reset.
    float _timer = 0.0f;
    // Raised on creation with the loaded level and after every level-up with the new one.
    engine::Event<int> onLevelChanged;

    int CurrentLevel() const { return level; }
    // 0 at the maximum level (and for a level the area does not have).
    int requiredMoneyToNextLevel() const;
    bool IsMaxLevel() const { return level == static_cast<int>(levels.size()) - 1; }
    // Whether level names one of levels: an area without it takes no money.
    bool HasLevel() const { return level >= 0 && level < static_cast<int>(levels.size()); }
    void TryToRetrieveMoney();
    // A bill has landed: it is counted, and may level the area up.
    void DepositMoney();
    void UpdateLevelVisual();
    void UpdateMoneyLabel();

    // No levels, an empty SaveId and a SaveId another area has too, told by fanus validate and on
    // the area's first frame.
    void CheckData(std::vector<std::string>& problems) const override;

    void OnCreate() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    std::string moneyKey_;  // SaveId + "_money", made once
};

}  // namespace ActionIdleMovement
