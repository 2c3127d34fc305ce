#pragma once
// The level end built in code for the tests: building blocks with their price markers and a money
// door each (wings, payment bar, model, label), on the small road of RoadWorld, optionally over a
// save file that outlives the world (a restart of the game).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/storage/SqliteStore.h"
#include "engine/text/Text3D.h"
#include "game/levelend/HeavenDoorScript.h"
#include "game/levelend/LevelEndBuildingBlock.h"
#include "tests/game/RoadWorld.h"

namespace levelendtest {

// A save file of its own for each test process, removed with its journal at the end.
class SaveFile {
public:
    explicit SaveFile(const std::string& name)
        : path_((std::filesystem::path(::testing::TempDir()) /
                 (name + "-" + std::to_string(::getpid()) + ".db"))
                    .string()) {
        Remove();
    }
    ~SaveFile() { Remove(); }
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;
    const std::string& path() const { return path_; }
    std::unique_ptr<engine::SqliteStore> Open() const {
        auto s = engine::SqliteStore::Open(path_);
        EXPECT_TRUE(s) << path_;
        return s;
    }

private:
    void Remove() const {
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + suffix, ec);
    }
    std::string path_;
};

struct Door {
    HeavenDoorScript* door = nullptr;
    LevelEndBuildingBlock* block = nullptr;
    engine::Text3D* label = nullptr;
    engine::Transform* fill = nullptr;
    engine::SceneObject* left = nullptr;
    engine::SceneObject* right = nullptr;
    engine::SceneObject* model = nullptr;
    std::vector<engine::SceneObject*> markers;

    std::string Label() const { return label->text; }
    float FillX() const { return fill->localPosition().x; }
};

struct LevelEndWorld : roadtest::RoadWorld {
    // The save in a file when one is given (read by everything created from now on).
    explicit LevelEndWorld(bool withPlayer = true, const SaveFile* save = nullptr)
        : RoadWorld(withPlayer) {
        if (save != nullptr) {
            engine.SetStore(save->Open());
            game->Money =
                engine.store().GetInt(TamselTemplate::Controllers::GameController::kMoneyKey, 0);
            game->Level =
                engine.store().GetInt(TamselTemplate::Controllers::GameController::kLevelKey, 0);
        }
    }

    // A block at z under the level root whose markers stand for costs (the last one at the door)
    // and whose door owes health under saveID; laid out at cashPerDistance money per unit.
    Door Block(float z, const std::vector<int>& costs, int health, const std::string& saveID,
               float cashPerDistance = 5.0f) {
        Door d;
        engine::Engine::CreationBatch batch(engine);
        engine::SceneObject& root = Object("Block " + saveID, &level->sceneObject());
        root.transform().SetPosition({0, 0, z});
        d.block = &root.AddComponent<LevelEndBuildingBlock>();
        d.block->cashPerDistance = cashPerDistance;
        for (int cost : costs) {
            engine::SceneObject& m = Object("Marker", &root);
            Object("Label", &m).AddComponent<engine::Text3D>();
            d.block->_levelEndObjects.push_back({cost, &m});
            d.markers.push_back(&m);
        }
        engine::SceneObject& door = Object("Door", &root);
        auto& trigger = door.AddComponent<engine::BoxCollider>();
        trigger.isTrigger = true;
        trigger.size = {4, 3, 0.5f};
        d.door = &door.AddComponent<HeavenDoorScript>();
        d.door->moneyHealth = health;
        d.door->saveID = saveID;
        d.label = &Object("Label", &door).AddComponent<engine::Text3D>();
        d.model = &Object("Model", &door);
        d.left = &Object("Left", &door);
        d.right = &Object("Right", &door);
        engine::SceneObject& bar = Object("Bar", &door);
        d.fill = &Object("Fill", &bar).transform();
        d.door->leftDoor = d.left;
        d.door->rightDoor = d.right;
        d.door->modelObject = d.model;
        d.door->objectToSlide = d.fill;
        d.block->dedicatedDoor = d.door;
        d.block->SetObjectLocations();
        return d;
    }

    // "name=value" of every design event, in order.
    std::vector<std::string> DesignEvents() const {
        std::vector<std::string> out;
        for (const auto& c : analytics.calls)
            if (c.args.contains("name"))
                out.push_back(c.args["name"].get<std::string>() + "=" + c.args["value"].dump());
        return out;
    }
};

}  // namespace levelendtest
