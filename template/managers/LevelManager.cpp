/*
 * Loads the level for the controller's index, either by instantiating a record from Levels under
 * this object or by loading a build scene. The start routine requests its partners, counts the
 * levels, waits a frame, loads the first level and from then on follows OnLevelChanged. An index
 * past the last level is mapped by ClampedIndex or drawn at random. A single-scene load clears the
 * old level, creates the new one, raises OnLevelReplaced and then announces the level; with a
 * curtain, these steps run in its callbacks.
 */
#include "template/managers/LevelManager.h"

#include "engine/core/Application.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Reflect.h"
#include "engine/data/SceneManager.h"
#include "template/controllers/CurtainController.h"
#include "template/controllers/GameController.h"
#include "template/controllers/LevelController.h"
#include "template/data/RemoteParameters.h"

namespace TamselTemplate::Managers {

using Controllers::CurtainController;
using Controllers::GameController;
using Controllers::LevelController;

// Levels past the end cycle through the part of the list that begins at repeatStart. With 10
// levels and a repeat start of 4, level 7 stays 7, level 10 becomes 4, level 15 becomes 9 and
// level 16 is 4 again.
int LevelManager::ClampedIndex(int level, int levelCount, int repeatStart) {
    if (level < levelCount) return level;
    // This also keeps the divisor below at 1 or more; a repeat start equal to the level count
    // would divide by zero.
    if (repeatStart < 0 || repeatStart >= levelCount) return -1;
    return repeatStart + (level - levelCount) % (levelCount - repeatStart);
}

// Falls back to the shared instance while the start routine has not filled the reference. Without
// parameters the result is -1, which ClampedIndex refuses as a repeat start, so levels past the
// end are drawn at random.
int LevelManager::RepeatStart() const {
    auto params = remoteParameters_ ? remoteParameters_ : Data::RemoteParameters::Instance();
    return params ? params->repeat_level_start : -1;
}

// Makes no random draw: it returns -1 where LoadLevel would draw, and also without a controller,
// without records or for a negative level. Callers must check the sign before indexing.
int LevelManager::CalculateClamedLevel() const {
    auto game = GameController::Instance();
    const int n = static_cast<int>(Levels.size());
    if (!game || n == 0 || game->Level < 0) return -1;
    return ClampedIndex(game->Level, n, RepeatStart());
}

engine::SceneObject* LevelManager::SpawnedLevelObject() const {
    engine::Transform* first = transform().GetChild(0);
    return first ? &first->sceneObject() : nullptr;
}

void LevelManager::OnCreate() {
    if (Mode != ManagerOptions::MultiScene) return;
    if (auto game = GameController::Instance()) engine::KeepAcrossLoads(game->sceneObject());
}

void LevelManager::Start() {
    StartRoutine(StartRoutineImpl());
}

engine::Routine LevelManager::StartRoutineImpl() {
    gameController_ = GameController::Request();
    curtain_ = CurtainController::Request();
    remoteParameters_ = Data::RemoteParameters::Request();

    if (Mode == ManagerOptions::MultiScene) {
        // Build scenes 0 and 1 are not levels: a list of 12 scenes has 10 levels, which LoadLevel
        // finds at build indices 2 to 11.
        NumberOfTotalLevels = SceneCount() - 2;
        engine::KeepAcrossLoads(sceneObject());
        engine().sceneLoaded.Subscribe(this, &LevelManager::OnSceneLoaded);
    } else if (Mode == ManagerOptions::SingleScene) {
        NumberOfTotalLevels = static_cast<int>(Levels.size());
    } else {
        co_return;
    }

    // The frame's wait gives components that start together with this one the chance to subscribe
    // before the first level is announced.
    co_await engine::NextFrame();

    if (Mode == ManagerOptions::MultiScene) {
        // With AutoLoad off the routine also ends before subscribing to OnLevelChanged, so a level
        // is loaded only when LoadLevel is called.
        if (!AutoLoad) co_return;
        // From build scene 1 the player's level is loaded. In another scene, that scene itself is
        // taken as the level and is only announced.
        if (ActiveSceneBuildIndex() == 1) {
            LoadLevel(gameController_->Level);
        } else {
            gameController_->OnNewLevelLoaded.Invoke();
        }
        gameController_->OnLevelChanged.Subscribe(this, &LevelManager::LoadLevelIndex);
        co_return;
    }

    // In the editor, a level already placed under this object is played as it stands. The routine
    // ends without subscribing to OnLevelChanged, so later level changes do not load over it.
    if (engine::Application::isEditor()) {
        const auto placed = sceneObject().GetComponentsInChildren<LevelController>(true);
        if (!placed.empty()) {
            ActiveLevelController = placed.front();
            DesignMode = true;
            if (curtain_) {
                // Like a load: the handlers subscribed now hear it, not those that join later.
                auto announce = gameController_->OnNewLevelLoaded.Snapshot();
                curtain_->OpenCurtain([announce] { announce.Invoke(); }, 0.0f);
            } else {
                gameController_->OnNewLevelLoaded.Invoke();
            }
            co_return;
        }
    }

    if (NumberOfTotalLevels == 0) {
        engine::Log::Error(
            "There is no level assigned to level manager. You have to assign level data to run "
            "the game.");
        engine().Destroy(sceneObject());
        co_return;
    }
    if (!AutoLoad) co_return;
    LoadLevel(gameController_->Level);
    gameController_->OnLevelChanged.Subscribe(this, &LevelManager::LoadLevelIndex);
}

void LevelManager::LoadLevelIndex(int levelIndex) {
    LoadLevel(levelIndex);
}

void LevelManager::LoadLevel(int levelIndex) {
    // ClampedIndex returns an index below the level count unchanged, so a negative one would
    // otherwise reach the scene list or the vector.
    if (levelIndex < 0) {
        engine::Log::Error("Level index {} has no level; level indices start at 0", levelIndex);
        return;
    }
    if (Mode == ManagerOptions::MultiScene) {
        const int n = NumberOfTotalLevels;
        if (n <= 0) {
            engine::Log::Error("There is no level scene in the build list to load level {}",
                               levelIndex);
            return;
        }
        int index = ClampedIndex(levelIndex, n, RepeatStart());
        // The draw does not look at the level played last, so the same one can come up twice in a
        // row.
        if (index < 0) index = engine().random.Range(0, n);
        LoadBuildScene(index + 2);
        return;
    }
    if (Mode != ManagerOptions::SingleScene) return;
    const int n = static_cast<int>(Levels.size());
    if (n == 0) {
        engine::Log::Error(
            "There is no level assigned to level manager. You have to assign level data to run "
            "the game.");
        return;
    }
    if (engine::Application::isEditor() && TestLevelIndex >= 0) {
        // In the editor a test index of 0 or more overrides the requested level. It is limited to
        // the last record, and the limited value stays in the field: 9 with 4 records becomes 3.
        TestLevelIndex = std::min(TestLevelIndex, n - 1);
        LoadLevel(Levels[static_cast<size_t>(TestLevelIndex)]);
        return;
    }
    int index = ClampedIndex(levelIndex, n, RepeatStart());
    if (index < 0) index = engine().random.Range(0, n);
    LoadLevel(Levels[static_cast<size_t>(index)]);
}

void LevelManager::LoadLevel(const Data::LevelData& levelData) {
    // A load can be asked for before the start routine has requested the curtain, so it is looked
    // up again here.
    if (!curtain_) curtain_ = CurtainController::Instance();
    if (curtain_) {
        engine::Ref<LevelManager> self = this;
        // With a curtain this method returns before the level has been replaced. The record is
        // captured by value because the caller's reference need not last until the curtain has
        // closed.
        curtain_->CloseCurtain([self, levelData] {
            self->ClearLoadedLevel();
            self->LoadLevelWithData(levelData);
            self->OnLevelReplaced.Invoke();
            // The announcement reaches the subscribers as they stand now, not those that join
            // while the curtain opens.
            auto announce = self->gameController_->OnNewLevelLoaded.Snapshot();
            self->curtain_->OpenCurtain([announce] { announce.Invoke(); },
                                        self->curtain_->curtainLevelLoadDuration);
        });
        return;
    }
    // Clearing must come first: it destroys all children of this object, which would include a
    // level created before it, and it resets the active record.
    ClearLoadedLevel();
    LoadLevelWithData(levelData);
    OnLevelReplaced.Invoke();
    gameController_->OnNewLevelLoaded.Invoke();
}

void LevelManager::ClearLoadedLevel() {
    if (!LevelIsLoaded()) return;
    // The children are gathered first, since destroying them could change the list being walked.
    // The references let the loop skip a child that is already gone.
    std::vector<engine::Ref<engine::SceneObject>> children;
    for (engine::Transform* child : transform().children())
        children.emplace_back(&child->sceneObject());
    for (auto& child : children) {
        if (child) engine().DestroyImmediate(*child);
    }
    ActiveLevelData.reset();
    ActiveLevelController.Reset();
}

void LevelManager::LoadLevelWithData(const Data::LevelData& levelData) {
    // The record is stored before the template is checked, so a record without a template still
    // counts as loaded, though it has no object.
    ActiveLevelData = levelData;
    if (!ActiveLevelData->levelTemplate) return;
    engine::SceneObject* root = InstantiateTemplate(ActiveLevelData->levelTemplate);
    if (root == nullptr) return;
    // The controller is looked for on the root object of the level and may be empty.
    ActiveLevelController = root->GetComponent<LevelController>();
}

void LevelManager::OnSceneLoaded() {
    engine::Log::Info("new scene is laoded!");
    // Scene loads do not go through the curtain, so the level is announced as soon as its scene is
    // there.
    if (gameController_) gameController_->OnNewLevelLoaded.Invoke();
}

}  // namespace TamselTemplate::Managers

namespace TamselTemplate::Managers {

int LevelManager::SceneCount() {
    engine::SceneManager& scenes = engine::Engine::Current().GetService<engine::SceneManager>();
    if (scenes.buildList().empty()) scenes.LoadBuildList();
    return scenes.sceneCount();
}

int LevelManager::ActiveSceneBuildIndex() {
    return engine::Engine::Current().GetService<engine::SceneManager>().activeSceneBuildIndex();
}

void LevelManager::LoadBuildScene(int buildIndex) {
    engine().GetService<engine::SceneManager>().LoadScene(buildIndex);
}

engine::SceneObject* LevelManager::InstantiateTemplate(const engine::Template& levelTemplate) {
    // The level becomes a child of this object, which SpawnedLevelObject and ClearLoadedLevel rely
    // on to find it.
    return engine::Instantiate(levelTemplate, &transform());
}

void LevelManager::Reflect(engine::Reflector<LevelManager>& r) {
    using C = LevelManager;
    r.Field("Mode", &C::Mode);
    r.Field("AutoLoad", &C::AutoLoad);
    r.Field("DesignMode", &C::DesignMode);
    r.Field("TestLevelIndex", &C::TestLevelIndex);
    r.Field("Levels", &C::Levels);
    // LoadLevel is overloaded, so the cast is needed to choose the version that takes an index.
    r.Method("LoadLevel", static_cast<void (C::*)(int)>(&C::LoadLevel));
    r.Method("ClearLoadedLevel", &C::ClearLoadedLevel);
}

}  // namespace TamselTemplate::Managers

ENGINE_REFLECT(TamselTemplate::Managers::LevelManager)
