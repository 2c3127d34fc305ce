#pragma once
// The player character: wires it into the game flow (finger drags steer the runner, the game start
// lets it run, every new level resets it), hands its trigger contacts to the front stack and the
// math doors, and clamps its sideways range at road dividers.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/SceneObject.h"
#include "engine/data/Template.h"
#include "template/controllers/PlayerCharacter.h"
#include "template/helper/Singleton.h"

namespace engine {
template <class T>
class Reflector;
class AudioSource;
class BoxCollider;
class Collider;
class ParticleEffect;
struct Finger;
}  // namespace engine
namespace TamselTemplate::Controllers {
class GameController;
class SimpleRunnerController;
}  // namespace TamselTemplate::Controllers
namespace TamselTemplate::Managers {
class GameManager;
}
namespace TamselTemplate::Helper {
class AudioController;
}

class Coin;
class FanusController;
class FrontStackController;
class LevelEndBuildingBlock;

class PlayerController : public TamselTemplate::Helper::Singleton<PlayerController>,
                         public TamselTemplate::Controllers::PlayerCharacter {
public:
    static void Reflect(engine::Reflector<PlayerController>& r);

    // The fanus carried; none between a full one and its replacement.
    engine::Ref<FanusController> fanusController;
    engine::Ref<engine::ParticleEffect> moneyEarnParticle;
    float punchDuration = 0.1f;
    float punchAmount = 0.1f;
    bool isMoneyCounterPunching = false;
    engine::Ref<engine::AudioSource> audioSource;
    // Index 0: the paper-money sound; 1 and up: coin sounds.
    std::vector<engine::AudioClipPtr> _audioClips;
    // The money counter that punches on every earned coin.
    engine::Ref<engine::SceneObject> moneyFieldObject;
    bool isInEndGame = false;
    int currentFanusLevel = 0;
    engine::Ref<engine::SceneObject> currentlyHeldObject;
    engine::Ref<engine::ParticleEffect> fanusLevelUpParticle;
    bool canFanusUpgrade = true;
    // Heard when the next fanus has taken the full one's place; may be empty.
    engine::AudioClipPtr fanusReplacedSound;
    // The glass's rising combo: an object with an audio source, played at a climbing pitch for
    // each coin that lands, from the start pitch again after a pause or past the top pitch.
    engine::Template coinLandingSound;
    float coinLandingTopPitch = 2.0f;

    // --- the end-game run (PlayerEndGame.cpp) ---
    // Level money that one unit of forward distance is worth.
    float cashPerDistanceLevelEnd = 5.0f;
    // Paper money dropped behind the player, one per unit walked.
    engine::Template endGameMoneyTemplate;
    // Period of the extra paper sound while dropping money.
    float endGameMoneySoundWaitTime = 0.5f;
    // Level money per unit of wallet money.
    float conversionRate = 100.0f;
    // Since the last extra paper sound.
    float timer = 0.0f;
    // z at the last paper-money drop, and at the last gold pop-up.
    float posZValue = 0.0f;
    float posZValueForGoldGain = 0.0f;
    // Shown when a unit of wallet money is gained.
    engine::Template goldText;
    // The wallet value the run counts towards; the wallet catches up with it.
    int goldMoney = 0;
    // What this level's end-game run took in: the level money at the line and the gold the walk
    // put in the wallet, of which the gold multiplier added extraGold. Kept until the next level
    // for the win screen, which has no level money left to show by then.
    struct EndGameTake {
        int levelMoney = 0;
        int gold = 0;
        int extraGold = 0;
    };
    EndGameTake endGameTake;
    // Runs while the end-game run walks; stopped on every new level and on a win.
    engine::Ref<engine::ParticleEffect> levelEndContinuousParticle;
    // Played when the fanus tips over at a door.
    engine::Ref<engine::ParticleEffect> levelEndShotgunPayment;
    // Base of the gold multiplier: raised to the bought level.
    float levelMultiplier = 1.05f;
    float moveToDoorTime = 2.0f;
    float doorGiveMoneyTime = 1.0f;
    float waitAfterDoorTime = 0.5f;
    float moveAfterDoorTime = 2.0f;
    // How far before a door's z the player stops.
    float stoppingDistanceToDoor = 2.0f;
    // Seconds a dropped paper money lies before it goes back into the pool.
    static constexpr float kPaperMoneyLifetime = 4.0f;
    static constexpr float kGoldTextLifetime = 1.0f;

    TamselTemplate::Controllers::SimpleRunnerController* runner() const;
    FrontStackController* frontStack() const;

    bool IsInEndGame() const override { return isInEndGame; }
    TamselTemplate::Controllers::LevelFanus* CarriedFanus() const override;
    engine::SceneObject* MoneyField() const override { return moneyFieldObject.Get(); }
    void SwitchOffFullEffect() override;

    // Feedback for a coin that reached the fanus (or was purged), then the fanus counts it.
    void EarnMoney(Coin& coin);
    void PlayCoinSounds();
    void PlayPaperSound();
    // One play of the rising combo of coinLandingSound, unless the effects are switched off.
    void PlayCoinLandingCombo();
    // Replaces a full fanus by the next catalogue entry.
    void UpgradeFanus();
    void LoadFanus(int index);
    void LevelMoneyChanged(int levelMoney);

    // Locked: the sideways range narrows to the width of the pad whose box collider is given (left
    // as it is for a pad that spans the road); unlocked: the full range again.
    void LockUnlockInput(bool isLock, engine::BoxCollider* collider);
    // Clamps the sideways range to one side of a road divider at movementCheck (world x).
    void StackEnteredRoadDivider(bool isRight, float movementCheck);
    void MidRoadSeperatorCollision(bool isRight, float movementConstraint, float moveTime);

    // The table upgrade was bought: the constant table plays its effect and takes its new number.
    void LevelUpParticle();

    // The end-game run: walks from door to door of stoppingPoints paying each out of the level
    // money, turns the money spent on the way into wallet gold, walks on to playerMaxMoveZ and
    // wins. Its saves (the wallet, the doors, the next level) are written together at the win; a
    // new level arriving meanwhile ends the run and forgets them.
    void StartEndGameSequence(const std::vector<LevelEndBuildingBlock*>& stoppingPoints,
                              float playerMaxMoveZ);
    engine::Routine EndGameSequence(float playerMaxMoveZ);
    void SpawnLastMoney();
    void PlayContinuousLevelEndParticle(bool isStart);
    void CheckMoneyEarn();
    void SpawnTextPopUp();
    void MakeShotgunPayment();
    void LastOfMovement();
    void WorktableLevelEndCollision() { canFanusUpgrade = false; }
    // Paper money dropped by this run so far.
    int DroppedMoneyCount() const { return droppedMoney_; }
    // Coins counted into the fanus since the level was reset.
    int CaughtCoins() const { return caughtCoins_; }

    void GameStarted();
    void HandleInput(const engine::Finger& finger);
    void ResetPlayer();
    void StopParticleSystem();
    // The level is over (won or lost): the player's contacts end until the next level resets it.
    void LeaveLevel();

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    static void ReflectEndGame(engine::Reflector<PlayerController>& r);
    void ClampToSide(bool isRight, float edge, float moveTime);
    void SetOwnCollidersEnabled(bool enabled);
    // The end-game run's part of the frame and of a new level.
    void EndGameUpdate();
    void EndEndGameRun();
    void DropPaperMoney();
    void PrepareMoney(float distance);
    void PreparePools();
    void ReserveLevelRoom();
    void PrepareLandingCombo();
    // A tween of the level money to end over duration, written through the game manager.
    void TweenLevelMoney(int end, float duration);
    // Copies of the catalogue's later fanuses, built under an inactive holder before play, so
    // that a replacement in play builds nothing: LoadFanus only moves one out. Copies left
    // unused by the last level are kept.
    void PrepareFanuses();
    // The prepared copy of catalogue entry index, taken out of the holder; null when none.
    engine::SceneObject* TakePreparedFanus(int index);

    engine::Ref<TamselTemplate::Controllers::SimpleRunnerController> _simpleRunnerController;
    engine::Ref<FrontStackController> _frontStackController;
    engine::Ref<TamselTemplate::Managers::GameManager> _gameManager;
    engine::Ref<TamselTemplate::Controllers::GameController> _gameController;
    // While a full fanus is being replaced: the value of the coins that landed meanwhile, which
    // the next fanus is born with.
    bool replacing_ = false;
    int pendingValue_ = 0;
    struct PreparedFanus {
        engine::Template source;
        engine::Ref<FanusController> fanus;
    };
    engine::Ref<engine::SceneObject> fanusHolder_;
    std::vector<PreparedFanus> preparedFanuses_;  // by catalogue index; entry 0 is never prepared
    // A full fanus's coin tiers and incoming coins, from its Kill to its successor's Born.
    std::vector<int> replacedTiers_;
    std::vector<engine::Ref<Coin>> replacedIncoming_;
    // The trip out of the pool each of them was on: one sent back meanwhile and taken out again
    // (by a pile, say) is another coin by then.
    std::vector<int> replacedTrips_;
    engine::RoutineId endGame_;
    // The doors the run stops at, in its order; room for the level's blocks as it is made.
    std::vector<engine::Ref<LevelEndBuildingBlock>> endGameDoors_;
    // Kept for every combo: starts over from the start pitch after a second without a landing.
    engine::Ref<TamselTemplate::Helper::AudioController> landingCombo_;
    // Landing clips that may sound at once (a short clip, a landing a frame at most).
    static constexpr int kMostLandingClips = 16;
    int droppedMoney_ = 0;
    int caughtCoins_ = 0;
};
