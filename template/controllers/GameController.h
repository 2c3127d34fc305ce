#pragma once
// The state of a run: gameplay flag, wallet, level index, first session. Saves money and level,
// clears the save on a new application version and publishes the game-state events.
#include <cstdint>
#include <string>
#include "engine/data/Reflect.h"

#include "engine/core/Event.h"
#include "engine/input/TouchInput.h"
#include "template/helper/Singleton.h"

namespace TamselTemplate::Controllers {

enum class OverlayAlign { UpperLeft, UpperRight, LowerCenter };

class GameController : public Helper::Singleton<GameController> {
public:
    static void Reflect(engine::Reflector<GameController>& r);
    // Designer-set.
    bool autoSave = true;
    bool autoStart = true;
    bool clearDataForOldVersions = true;
    int lockFrameRate = 60;
    bool allowInputOnlyInGameplay = false;

    // Run-time state; writing these directly stores and raises nothing.
    bool IsGameStarted = false;
    int Money = 0;
    int Level = 0;
    bool IsFirstSession = false;

    engine::Event<> OnGameStarted;
    engine::Event<> OnGameWin;
    engine::Event<> OnGameLost;
    engine::Event<> OnGameRestarted;
    engine::Event<> OnNewLevelLoaded;
    engine::Event<int> OnLevelChanged;
    engine::Event<int> OnMoneyChanged;

    static constexpr const char* kLevelKey = "game_level";
    static constexpr const char* kMoneyKey = "main_money";
    static constexpr const char* kVersionKey = "last_save_version";

    // The tuning record's debug switch, read fresh on every use.
    static bool IsDebugMode();

    void StartGame();
    void WinGame();
    void LostGame();
    // Adds amount to the wallet and saves it; a total past the int range stays at the range's end
    // (with a warning).
    void EarnMoney(int amount);
    // The reward of a won level: earned as EarnMoney does, and saved in one transaction with the
    // level the win leads to (Level + 1), so a crash before the next level starts neither replays
    // the level nor pays for it twice. Level itself moves on with IncreaseLevel.
    void EarnWinMoney(int amount);
    bool SpendMoney(int amount);
    void IncreaseLevel();
    void SetLevel(int levelIndex);
    void ReloadLevel();
    void SetLevelSave(int level);
    void ClearSaveData();

    float frameTimeAverage() const { return frameTimeAverage_; }
    // The overlay texts, as drawn.
    static std::string VersionText();
    std::string FrameTimeText() const;
    std::string GameplayText() const;
    // Font size of the debug overlays: 2% of the screen height.
    static int OverlayFontSize();
    static void DrawOverlayLabel(const std::string& text, float x, float y, float w, float h,
                                 OverlayAlign align);

    void OnCreate() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnGUI() override;

private:
    void SetInputEnabled(bool enabled);
    void AddMoney(int64_t amount);
    float frameTimeAverage_ = 0.0f;
    engine::Ref<engine::TouchInput> input_;
};

}  // namespace TamselTemplate::Controllers
