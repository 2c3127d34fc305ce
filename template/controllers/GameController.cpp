/*
 * Keeps the wallet, level index and gameplay flag in memory, mirrors wallet and level to the
 * key-value store and raises events as they change. OnCreate settles and loads the save before
 * Start may subscribe StartGame to level loading. A game runs from StartGame to WinGame or
 * LostGame, and IncreaseLevel and ReloadLevel are refused in between. While a hold is open, money
 * and SaveInt values stay in memory until WriteHeld sends them as one batch; IncreaseLevel,
 * SetLevel and SetLevelSave still write straight to the store.
 */
#include "template/controllers/GameController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/data/Reflect.h"
#include "engine/input/TouchInput.h"
#include "engine/services/Analytics.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Overlay.h"
#include "template/data/RemoteParameters.h"

namespace TamselTemplate::Controllers {

bool GameController::IsDebugMode() {
    auto params = Data::RemoteParameters::Instance();
    return params && params->isDebugModev3;
}

void GameController::OnCreate() {
    held_.resize(kHeldRoom);
    for (auto& entry : held_) entry.first.reserve(kHeldKeyRoom);
    batch_.reserve(kHeldRoom + 8);
    engine::Application::SetOrientation(engine::ScreenOrientation::Portrait);

    engine::KeyValueStore& store = engine().store();
    const std::string current = engine::Application::version();
    const std::string saved = store.GetString(kVersionKey, "");
    // An empty stamp, or clearing switched off, keeps the data and only records the current
    // version. Otherwise a different version, older or newer, wipes the whole store; the stamp is
    // written after DeleteAll, which would remove it too.
    if (saved.empty() || !clearDataForOldVersions) {
        store.SetString(kVersionKey, current);
    } else if (saved != current) {
        store.DeleteAll();
        store.SetString(kVersionKey, current);
    }

    // The default of -1 tells a missing level from a saved level 0. The corrected 0 is not written
    // back here, so later launches also count as first sessions until a level is saved.
    Level = store.GetInt(kLevelKey, -1);
    Money = store.GetInt(kMoneyKey, 0);
    if (Level < 0) {
        IsFirstSession = true;
        Level = 0;
    }

    input_ = engine().FindObjectOfType<engine::TouchInput>(true);
    if (!input_) {
        engine::Log::Error("There is no TouchInput component in the scene");
    } else if (allowInputOnlyInGameplay) {
        SetInputEnabled(false);
    }

    engine::Application::SetTargetFrameRate(lockFrameRate);
    engine::Application::SetVSyncCount(0);
    // In multi-scene mode the level manager keeps this object across loads (it owns the mode).
}

void GameController::Start() {
    engine::tween::SetCapacity(500, 125);
    if (autoStart) OnNewLevelLoaded.Subscribe(this, &GameController::StartGame);
    // Read a second time, so a balance written to the store since OnCreate replaces the one in
    // memory.
    Money = engine().store().GetInt(kMoneyKey, 0);
}

void GameController::Update() {
    if (IsDebugMode()) {
        // Moving average that takes a tenth of the difference per frame: at 0.016 s, one frame of
        // 0.036 s moves it to 0.018 s.
        frameTimeAverage_ += (engine::Time::unscaledDeltaTime() - frameTimeAverage_) * 0.1f;
    }
}

void GameController::OnDestroy() {
    // With autoSave off the version stamp and level go as well, so the next launch starts as a
    // first session.
    if (!autoSave) engine().store().DeleteAll();
}

void GameController::StartGame() {
    if (IsGameStarted) {
        engine::Log::Error(
            "Game is already started. You can not start the game after it is started already");
        return;
    }
    // Handlers run before the flag is set and still read IsGameStarted as false.
    OnGameStarted.Invoke();
    IsGameStarted = true;
    // Level counts from 0, while the reported number counts from 1.
    engine::Analytics::LevelStarted(Level + 1);
    engine::Analytics::GameplayStarted();
    if (allowInputOnlyInGameplay) SetInputEnabled(true);
}

void GameController::WinGame() {
    if (!IsGameStarted) {
        engine::Log::Error("Gameplay is not started you can not trigger win game action");
        return;
    }
    // Handlers run while IsGameStarted is still true, so an IncreaseLevel or ReloadLevel called
    // directly from one is refused. LostGame keeps the same order.
    OnGameWin.Invoke();
    IsGameStarted = false;
    engine::Analytics::LevelCompleted();
    if (allowInputOnlyInGameplay) SetInputEnabled(false);
}

void GameController::LostGame() {
    if (!IsGameStarted) {
        engine::Log::Error("Gameplay is not started you can not trigger lost game action");
        return;
    }
    OnGameLost.Invoke();
    IsGameStarted = false;
    engine::Analytics::LevelFailed();
    if (allowInputOnlyInGameplay) SetInputEnabled(false);
}

void GameController::AddMoney(int64_t amount) {
    // A wrapped wallet would turn a rich player's money negative: stop at the range's end.
    constexpr int64_t kMax = std::numeric_limits<int>::max();
    constexpr int64_t kMin = std::numeric_limits<int>::min();
    // Summed in 64 bits so that the range check sees the true total: 2147483600 plus 100 gives
    // 2147483700, which is cut to 2147483647.
    const int64_t sum = int64_t{Money} + amount;
    if (sum > kMax || sum < kMin) {
        engine::Log::Warning(
            "Earning {} would take the wallet of {} past its limit; it stays at {}", amount, Money,
            sum > kMax ? kMax : kMin);
    }
    Money = static_cast<int>(std::clamp(sum, kMin, kMax));
}

void GameController::EarnMoney(int amount) {
    AddMoney(amount);
    // During a hold only the copy in memory changes, but the event below is still raised, so
    // listeners show the unsaved balance.
    if (!holding_) engine().store().SetInt(kMoneyKey, Money);
    OnMoneyChanged.Invoke(Money);
}

void GameController::EarnWinMoney(int amount) {
    AddMoney(amount);
    // With Level at 4 the store receives 5 while Level stays 4; a following IncreaseLevel saves
    // the same 5. At the end of the int range the index stays put instead of overflowing.
    const int next = Level == std::numeric_limits<int>::max() ? Level : Level + 1;
    const engine::StoreEntry level[] = {{kLevelKey, next}};
    WriteHeld(level);
    OnMoneyChanged.Invoke(Money);
}

bool GameController::SpendMoney(int amount) {
    // A price above the balance is refused with no write and no event; a price equal to it empties
    // the wallet.
    if (Money < amount) return false;
    // Widened before the minus sign, since negating the lowest int would overflow.
    AddMoney(-int64_t{amount});  // a negative price earns, within the range too
    if (!holding_) engine().store().SetInt(kMoneyKey, Money);
    OnMoneyChanged.Invoke(Money);
    return true;
}

void GameController::HoldSaves() {
    holding_ = true;
}

bool GameController::CommitHeldSaves() {
    if (!holding_) return true;
    return WriteHeld({});
}

// Also serves without a hold: heldCount_ is then 0 and the batch is just the wallet and the extra
// entries. The hold ends whether or not the store accepts the batch, so the result is the caller's
// only sign of a refusal.
bool GameController::WriteHeld(std::span<const engine::StoreEntry> extra) {
    std::vector<engine::StoreEntry>& batch = batch_;
    batch.clear();
    for (size_t i = 0; i < heldCount_; ++i) batch.push_back({held_[i].first, held_[i].second});
    batch.push_back({kMoneyKey, Money});
    batch.insert(batch.end(), extra.begin(), extra.end());
    const bool ok = engine().store().SetBatch(batch);
    batch.clear();
    holding_ = false;
    heldCount_ = 0;
    return ok;
}

void GameController::DropHeldSaves() {
    if (!holding_) return;
    holding_ = false;
    heldCount_ = 0;
    // The store still has the balance from before the hold, because earning and spending skipped
    // their writes. If 30 of 100 was spent, Money goes from 70 back to 100 and listeners are told.
    const int saved = engine().store().GetInt(kMoneyKey, 0);
    if (saved == Money) return;
    Money = saved;
    OnMoneyChanged.Invoke(Money);
}

void GameController::SaveInt(std::string_view key, int value) {
    if (!holding_) {
        engine().store().SetInt(key, value);
        return;
    }
    // A key already held is overwritten in place, so each key appears once in the held entries and
    // its latest value wins.
    for (size_t i = 0; i < heldCount_; ++i) {
        if (held_[i].first == key) {
            held_[i].second = value;
            return;
        }
    }
    // Slots past heldCount_ are left over from earlier holds and are reused; the list grows only
    // when all are taken. The key is copied, so the caller's text need not outlive the call.
    if (heldCount_ == held_.size()) held_.emplace_back();
    held_[heldCount_].first.assign(key);
    held_[heldCount_].second = value;
    ++heldCount_;
}

void GameController::IncreaseLevel() {
    if (IsGameStarted) {
        engine::Log::Error("Gameplay is continuing You can not increase level during a gameplay");
        return;
    }
    Level += 1;
    engine().store().SetInt(kLevelKey, Level);
    OnLevelChanged.Invoke(Level);
}

// Unlike IncreaseLevel, this is accepted during gameplay and takes the index without a range
// check.
void GameController::SetLevel(int levelIndex) {
    Level = levelIndex;
    engine().store().SetInt(kLevelKey, Level);
    OnLevelChanged.Invoke(Level);
}

void GameController::ReloadLevel() {
    if (IsGameStarted) {
        engine::Log::Error("Gameplay is continuing You can not increase level during a gameplay");
        return;
    }
    // Raised with an unchanged index, so listeners must not assume that the level differs. The
    // restart event follows it.
    OnLevelChanged.Invoke(Level);
    OnGameRestarted.Invoke();
}

void GameController::SetLevelSave(int level) {
    // Changes the store only: Level keeps its value and no event is raised, so the saved index is
    // picked up when OnCreate next reads it.
    engine().store().SetInt(kLevelKey, level);
}

void GameController::ClearSaveData() {
    heldCount_ = 0;  // what a step kept back belongs to the save being cleared
    engine().store().DeleteAll();
}

void GameController::SetInputEnabled(bool enabled) {
    if (input_) input_->SetEnabled(enabled);
}

std::string GameController::VersionText() {
    return "v " + engine::Application::version();
}

std::string GameController::FrameTimeText() const {
    const float ms = frameTimeAverage_ * 1000.0f;
    // Guards the division before the first frame has been averaged. An average of 0.0167 s reads
    // as "16.7 ms (60 fps)".
    const float fps = frameTimeAverage_ > 0.0f ? 1.0f / frameTimeAverage_ : 0.0f;
    return fmt::format("{:.1f} ms ({:.0f} fps)", ms, fps);
}

std::string GameController::GameplayText() const {
    return std::string("Gameplay is started: ") + (IsGameStarted ? "True" : "False");
}

int GameController::OverlayFontSize() {
    // Integer arithmetic drops the fraction: a height of 1920 gives 38.
    return 2 * engine::Application::screenHeight() / 100;
}

void GameController::DrawOverlayLabel(const std::string& text, float x, float y, float w, float h,
                                      OverlayAlign align) {
    engine::GUIStyle style;
    style.fontSize = OverlayFontSize();
    style.textColor = engine::Color(0.0f, 0.0f, 0.5f, 1.0f);
    switch (align) {
        case OverlayAlign::UpperLeft:
            style.alignment = engine::TextAnchor::UpperLeft;
            break;
        case OverlayAlign::UpperRight:
            style.alignment = engine::TextAnchor::UpperRight;
            break;
        case OverlayAlign::LowerCenter:
            style.alignment = engine::TextAnchor::LowerCenter;
            break;
    }
    engine::GUI::Label(engine::Rect{x, y, w, h}, text, style);
}

void GameController::OnGUI() {
    if (!IsDebugMode()) return;
    const float w = float(engine::Application::screenWidth());
    const float h = float(engine::Application::screenHeight());
    const float lineH = float(2 * engine::Application::screenHeight() / 100);
    DrawOverlayLabel(VersionText(), 0.0f, 0.95f * h, w, 0.02f * h, OverlayAlign::LowerCenter);
    // This label and the next share one full-width row at the top and stay apart only by their
    // left and right alignment.
    DrawOverlayLabel(FrameTimeText(), 0.0f, 0.0f, w, lineH, OverlayAlign::UpperLeft);
    DrawOverlayLabel(GameplayText(), 0.0f, 0.0f, w, lineH, OverlayAlign::UpperRight);
}

void GameController::Reflect(engine::Reflector<GameController>& r) {
    using C = GameController;
    r.Field("autoSave", &C::autoSave);
    r.Field("autoStart", &C::autoStart);
    r.Field("clearDataForOldVersions", &C::clearDataForOldVersions);
    r.Field("lockFrameRate", &C::lockFrameRate);
    r.Field("allowInputOnlyInGameplay", &C::allowInputOnlyInGameplay);
    r.Method("StartGame", &C::StartGame);
    r.Method("WinGame", &C::WinGame);
    r.Method("LostGame", &C::LostGame);
    r.Method("EarnMoney", &C::EarnMoney);
    r.Method("IncreaseLevel", &C::IncreaseLevel);
    r.Method("SetLevel", &C::SetLevel);
    r.Method("ReloadLevel", &C::ReloadLevel);
    r.Method("ClearSaveData", &C::ClearSaveData);
}

}  // namespace TamselTemplate::Controllers

ENGINE_REFLECT(TamselTemplate::Controllers::GameController)
