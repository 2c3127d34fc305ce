#pragma once
// The single file of work tables that runs ahead of the player: element 0 is the player's own
// constant table, which follows the player; every further table follows the one before it. It
// rebuilds the constant table for every level, appends the tables the player or a stacked table
// touches, closes the gap after a removal and widens the field of view with the number of tables.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/data/Template.h"
#include "game/track/WorkTableObject.h"

namespace TamselTemplate::Controllers {
class GameController;
}

class FrontStackController : public engine::Component {
public:
    static void Reflect(engine::Reflector<FrontStackController>& r);

    std::vector<engine::Ref<WorkTableObject>> frontStack;
    float followDistance = 0.0f;
    float lerpSpeed = 0.5f;
    engine::AudioClipPtr stackIncreaseSound;
    // A work table with isPLayerConstantTable set.
    engine::Template playerConstantTable;
    float firstStackExtraDistance = 1.125f;
    bool isFOV = true;
    float minFov = 40.0f;
    float maxFov = 70.0f;
    float changeBetweenStacks = 5.0f;
    float currentFov = 0.0f;

    // The bought level of the table upgrade (0 when never bought).
    int TableUpgradeLevel() const;
    bool Contains(const WorkTableObject& table) const;

    // Appends the table behind the current last one; nothing when it is already in the stack.
    void CollisionHappened(WorkTableObject& collidedObj);
    void ObstacleCollisionHappened(WorkTableObject& workTableToRemove);
    // Takes the table out (the follow chain is left as it is: see RearrangeStack).
    void RemoveFromStack(WorkTableObject& workStationToRemove);
    void RearrangeStack();
    void LevelChangeClear();
    void CreateBeginningStack();
    void SetBeginningStackValue();
    void PlayLevelUpParticle();
    // A jump pad's first contact with collidedTable (element 0 when the player touched it): every
    // table ahead of it rises with it; none when it is the last.
    void JumppadFirstCollisionHappened(WorkTableObject* collidedTable, JumpPadScript& jumppad);

    void Start() override;

private:
    static constexpr size_t kTablesAtOnce = 64;
    void AskForFov();
    void FadeFarLabels();

    engine::Ref<TamselTemplate::Controllers::GameController> gameController_;
    bool warnedNoFov_ = false;
};
