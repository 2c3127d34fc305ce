#pragma once
// The state of a run: gameplay flag, wallet, level index, first session. Saves money and level,
// clears the save on a new application version and publishes the game-state events.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/data/ReflectFwd.h"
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
    // Held saves (see HoldSaves) are written in the same transaction.
    void EarnWinMoney(int amount);
    bool SpendMoney(int amount);

    // Opens a hold on the save for a step that spans several calls or frames (the end-game run, a
    // purchase): until it ends, the wallet's saves and those made through SaveInt are kept back,
    // so that a crash leaves the save as it was before the step. CommitHeldSaves (or
    // EarnWinMoney) writes them all in one transaction; DropHeldSaves forgets them and puts the
    // wallet back to its saved value. A hold already open stays the one hold.
    void HoldSaves();
    bool IsHoldingSaves() const { return holding_; }
    // False (with the store's error logged) when the store refused the batch.
    bool CommitHeldSaves();
    void DropHeldSaves();
    // Saves key = value now, or with the held saves while a hold is open.
    void SaveInt(std::string_view key, int value);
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
    // Writes the held saves, the wallet and the extra entries in one transaction; ends the hold.
    bool WriteHeld(std::span<const engine::StoreEntry> extra);
    float frameTimeAverage_ = 0.0f;
    bool holding_ = false;
    // Held saves: the first heldCount_ entries. Entries and key texts keep their room from one
    // hold to the next, so a level's door writes take nothing from the heap.
    static constexpr size_t kHeldRoom = 16;
    static constexpr size_t kHeldKeyRoom = 48;
    std::vector<std::pair<std::string, int>> held_;
    size_t heldCount_ = 0;
    std::vector<engine::StoreEntry> batch_;
    engine::Ref<engine::TouchInput> input_;
};

}  // namespace TamselTemplate::Controllers
