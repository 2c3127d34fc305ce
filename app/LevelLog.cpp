#include "app/LevelLog.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "game/economy/LevelStartUpgradeSystem.h"
#include "game/levelend/HeavenDoorScript.h"
#include "game/player/PlayerController.h"
#include "template/controllers/GameController.h"
#include "template/managers/GameManager.h"
#include "template/managers/LevelManager.h"

namespace fanus::app {

namespace {

using TamselTemplate::Controllers::GameController;
using TamselTemplate::Managers::GameManager;

std::vector<std::pair<std::string, int>> DoorsSaved(
    engine::Engine& e, const std::vector<std::pair<std::string, int>>& doors) {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& [id, owed] : doors) out.emplace_back(id, e.store().GetInt(id, owed));
    return out;
}

}  // namespace

LevelLog::LevelLog(engine::Engine& e, double dt, std::vector<SimLevel>& out)
    : e_(e), dt_(dt), levels_(out) {
    game_ = e.FindObjectOfType<GameController>();
    if (!game_) return;
    tokens_ = {game_->OnNewLevelLoaded.Subscribe([this] { Announced(); }),
               game_->OnGameStarted.Subscribe([this] { Started(); }),
               game_->OnGameWin.Subscribe([this] { Result(true); }),
               game_->OnGameLost.Subscribe([this] { Result(false); }),
               game_->OnLevelChanged.Subscribe([this](int) { Closed(); })};
    manager_ = e.FindObjectOfType<GameManager>();
    if (manager_) {
        moneyToken_ = manager_->levelMoneyChanged.Subscribe([this](int money) {
            if (trackingMoney_) peakMoney_ = std::max(peakMoney_, money);
        });
    }
}

LevelLog::~LevelLog() {
    if (manager_) manager_->levelMoneyChanged.Unsubscribe(moneyToken_);
    if (!game_ || tokens_.size() != 5) return;
    game_->OnNewLevelLoaded.Unsubscribe(tokens_[0]);
    game_->OnGameStarted.Unsubscribe(tokens_[1]);
    game_->OnGameWin.Unsubscribe(tokens_[2]);
    game_->OnGameLost.Unsubscribe(tokens_[3]);
    game_->OnLevelChanged.Unsubscribe(tokens_[4]);
}

void LevelLog::Announced() {
    level_ = SimLevel{};
    level_.index = game_->Level;
    auto levels = TamselTemplate::Managers::LevelManager::Instance();
    if (levels && levels->ActiveLevelData) level_.record = levels->ActiveLevelData->levelName;
    walletAtAnnounce_ = game_->Money;
    peakMoney_ = 0;
    trackingMoney_ = true;
    resultFrame_.reset();
    awaitingClose_ = false;
    // The level's doors stand once it is announced: their list and names are made now, so that
    // its start in play fills them in place.
    e_.FindObjectsOfType<HeavenDoorScript>(doors_, true);
    for (HeavenDoorScript* door : doors_) level_.doorsAtStart.emplace_back(door->saveID, 0);
}

void LevelLog::Started() {
    startFrame_ = e_.time.frameCount;
    // What the level-start screen bought, and what the level is played with.
    level_.spent = walletAtAnnounce_ - game_->Money;
    using Types = LevelStartUpgradeSystem::LevelStartUpgradeTypes;
    level_.tableUpgrade = LevelStartUpgradeSystem::ReturnCurrentLevel(Types::PlayerTableUpgrade);
    level_.goldMultiplier = LevelStartUpgradeSystem::ReturnCurrentLevel(Types::GoldMultiplier);
    e_.FindObjectsOfType<HeavenDoorScript>(doors_, true);
    level_.doorsAtStart.resize(doors_.size());
    for (size_t i = 0; i < doors_.size(); ++i) {
        // Assigned into the names made at the announcement, which keep their room.
        level_.doorsAtStart[i].first = doors_[i]->saveID;
        level_.doorsAtStart[i].second = doors_[i]->currentHealth;
    }
    std::sort(level_.doorsAtStart.begin(), level_.doorsAtStart.end());
    walletAtStart_ = game_->Money;
    statsDue_ = keepStats_;
}

void LevelLog::Result(bool won) {
    level_.won = won;
    resultFrame_ = e_.time.frameCount;
}

void LevelLog::AfterStep() {
    if (statsDue_) {
        statsDue_ = false;
        level_.stats = TakeStats(e_);
    }
    // How the level ended, its money and the fanus settle in the frame after the result.
    if (!resultFrame_ || e_.time.frameCount <= *resultFrame_ || !game_) return;
    level_.seconds = static_cast<double>(*resultFrame_ - startFrame_) * dt_;
    resultFrame_.reset();
    trackingMoney_ = false;
    auto carrier = PlayerController::Instance();
    if (level_.won)
        level_.ending = carrier && carrier->isInEndGame ? "end-game run" : "fanus completion";
    if (manager_) {
        // An end-game run spends the level money it had at the line: that is the level's.
        level_.money = std::max(manager_->LevelMoney(), peakMoney_);
        if (carrier) {
            level_.coins = carrier->CaughtCoins();
            level_.fanus = carrier->currentFanusLevel + 1;
            const auto& catalogue = manager_->FanusDatas;
            if (carrier->currentFanusLevel >= 0 &&
                carrier->currentFanusLevel < static_cast<int>(catalogue.size())) {
                level_.fanusName = catalogue[size_t(carrier->currentFanusLevel)].Name;
            }
        }
    }
    awaitingClose_ = true;
}

void LevelLog::Closed() {
    // The level-end screen is left (a win's conversion done): the wallet is what the level left.
    if (!awaitingClose_) return;
    awaitingClose_ = false;
    level_.wallet = game_->Money;
    level_.goldEarned = game_->Money - walletAtStart_;
    level_.doorsAtEnd = DoorsSaved(e_, level_.doorsAtStart);
    levels_.push_back(level_);
}

void LevelLog::Finish() {
    if (game_) Closed();
}

}  // namespace fanus::app
