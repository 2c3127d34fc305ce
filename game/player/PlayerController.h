#pragma once
// The player character: wires it into the game flow (finger drags steer the runner, the game start
// lets it run, every new level resets it), hands its trigger contacts to the front stack and the
// math doors, and clamps its sideways range at road dividers.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/SceneObject.h"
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

class Coin;
class FanusController;
class FrontStackController;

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
    // Runs while the end-game run walks; stopped on every new level and on a win.
    engine::Ref<engine::ParticleEffect> levelEndContinuousParticle;

    TamselTemplate::Controllers::SimpleRunnerController* runner() const;
    FrontStackController* frontStack() const;

    bool IsInEndGame() const override { return isInEndGame; }
    TamselTemplate::Controllers::LevelFanus* CarriedFanus() const override;
    engine::SceneObject* MoneyField() const override { return moneyFieldObject.Get(); }

    // Feedback for a coin that reached the fanus (or was purged), then the fanus counts it.
    void EarnMoney(Coin& coin);
    void PlayCoinSounds();
    void PlayPaperSound();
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

    void GameStarted();
    void HandleInput(const engine::Finger& finger);
    void ResetPlayer();
    void StopParticleSystem();

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void ClampToSide(bool isRight, float edge, float moveTime);

    engine::Ref<TamselTemplate::Controllers::SimpleRunnerController> _simpleRunnerController;
    engine::Ref<FrontStackController> _frontStackController;
    engine::Ref<TamselTemplate::Managers::GameManager> _gameManager;
    engine::Ref<TamselTemplate::Controllers::GameController> _gameController;
    // While a full fanus is being replaced: the value of the coins that landed meanwhile, which
    // the next fanus is born with.
    bool replacing_ = false;
    int pendingValue_ = 0;
};
