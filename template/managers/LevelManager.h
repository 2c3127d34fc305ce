#pragma once
// Turns the player's level index into a playable level and announces it: a catalogue of level
// records instantiated under this object behind the curtain, or one build scene per level.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Random.h"
#include "engine/data/ReflectFwd.h"
#include "template/data/LevelData.h"
#include "template/helper/Singleton.h"

namespace TamselTemplate::Controllers {
class GameController;
class LevelController;
class CurtainController;
}  // namespace TamselTemplate::Controllers
namespace TamselTemplate::Data {
class RemoteParameters;
}

namespace TamselTemplate::Managers {

enum class ManagerOptions { SingleScene = 0, MultiScene = 1 };
ENGINE_ENUM(ManagerOptions, SingleScene, MultiScene)

class LevelManager : public Helper::Singleton<LevelManager> {
public:
    ManagerOptions Mode = ManagerOptions::SingleScene;
    bool AutoLoad = true;
    bool DesignMode = false;
    int TestLevelIndex = -1;
    std::vector<Data::LevelData> Levels;

    int NumberOfTotalLevels = 0;
    engine::Ref<Controllers::LevelController> ActiveLevelController;
    std::optional<Data::LevelData> ActiveLevelData;
    bool LevelIsLoaded() const { return ActiveLevelData.has_value(); }
    // The instantiated level root: the first child of this object (null when none).
    engine::SceneObject* SpawnedLevelObject() const;
    // Raised as soon as a level record has been instantiated in place of the last one, before
    // the new level runs a physics step. Behind the curtain its announcement comes about a second
    // later: whatever kept objects carry of the last level's end (the character standing at its
    // finish) must leave it here, or the new level's triggers see them.
    engine::Event<> OnLevelReplaced;

    // The catalogue index for level index L with n levels and repeat start r; -1 where the rule
    // picks at random (the caller draws). L must be 0 or more and n at least 1.
    static int ClampedIndex(int level, int levelCount, int repeatStart);

    void LoadLevel(int levelIndex);
    void LoadLevel(const Data::LevelData& levelData);
    void ClearLoadedLevel();
    void LoadLevelWithData(const Data::LevelData& levelData);
    int CalculateClamedLevel() const;

    static void Reflect(engine::Reflector<LevelManager>& r);
    // In multi-scene mode the game controller survives the scene loads with this manager.
    void OnCreate() override;
    void Start() override;

private:
    engine::Routine StartRoutineImpl();
    void LoadLevelIndex(int levelIndex);
    void OnSceneLoaded();
    // Scene list and instantiation of the data layer.
    static int SceneCount();
    static int ActiveSceneBuildIndex();
    void LoadBuildScene(int buildIndex);
    engine::SceneObject* InstantiateTemplate(const engine::Template& levelTemplate);
    int RepeatStart() const;

    engine::Ref<Controllers::GameController> gameController_;
    engine::Ref<Controllers::CurtainController> curtain_;
    engine::Ref<Data::RemoteParameters> remoteParameters_;
};

}  // namespace TamselTemplate::Managers
