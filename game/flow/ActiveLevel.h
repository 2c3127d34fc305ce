#pragma once
// The root of the loaded level: objects that leave their owner during play (thrown coins, tables
// taken from doors, effects) are placed under it so that they vanish with the level.
namespace engine {
class Transform;
}

// Null, meaning the scene root, when no level is loaded.
engine::Transform* ActiveLevelRoot();
