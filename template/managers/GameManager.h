#pragma once
// The game's shared state beside the controller: the fanus catalogue, the level money with its
// event, and the booster factor of the level.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/data/DataCheck.h"
#include "engine/data/ReflectFwd.h"
#include "template/controllers/LevelMoneySource.h"
#include "template/data/FanusData.h"
#include "template/helper/Singleton.h"

namespace TamselTemplate::Controllers {
class GameController;
}

namespace TamselTemplate::Managers {

class GameManager : public Helper::Singleton<GameManager>,
                    public Controllers::LevelMoneySource,
                    public engine::DataChecked {
public:
    std::vector<Data::FanusData> FanusDatas;
    engine::Event<int> levelMoneyChanged;
    std::vector<float> levelBoosters;

    int LevelMoney() const override { return _levelMoney; }
    // Stores the value, then raises levelMoneyChanged with it (also when unchanged).
    void SetLevelMoney(int value);

    float hiddenBoosterv003() const { return hiddenBoosterv003_; }
    float HiddenBooster() const { return hiddenBoosterv003_; }

    // Among the entries that unlock after the current level, the one with the smallest
    // activation level (the earliest on a tie); null when none qualifies.
    const Data::FanusData* GetNextFanusData() const;

    void GameIsWin();
    void GameIsLost();
    void NewLevelLoaded();

    // Booster factors given as one text, one factor per level separated by '-'.
    void RetrieveHiddenBoosters();
    void ApplyBoosterText(std::string_view text);

    static void Reflect(engine::Reflector<GameManager>& r);
    void CheckData(std::vector<std::string>& problems) const override;
    void Start() override;

private:
    engine::Routine StartUp();

    int _levelMoney = 0;
    float hiddenBoosterv003_ = 1.0f;
    engine::Ref<Controllers::GameController> gameController_;
};

}  // namespace TamselTemplate::Managers
