/*
 * Commits the whole stack to one side of a road divider. CloseOtherColliderAndClampMovement is
 * told which lane piece was entered, switches the opposite piece off and gives whatever entered a
 * sideways limit on the chosen side. Later entries take the same path, so each picked table gets
 * its own limit as it arrives. CheckData tests the two lane pieces for what this needs, and Start
 * logs the problems.
 */
#include "game/track/BarricadeCollisionManager.h"

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "game/player/PlayerController.h"
#include "game/track/RoadCollider.h"
#include "game/track/WorkTableObject.h"

void BarricadeCollisionManager::Start() {
    engine::LogDataProblems(*this);
}

void BarricadeCollisionManager::CloseOtherColliderAndClampMovement(engine::SceneObject& lane,
                                                                   engine::Collider& other) {
    // A free table lying in a lane is not the stack coming: it decides nothing.
    if (other.CompareTag("WorkTable")) {
        auto* table = other.GetComponentInParent<WorkTableObject>();
        if (table != nullptr && !table->isPicked) return;
    }
    // Any lane other than rightBlock is taken as the left one, so the caller must pass one of the
    // two pieces.
    const bool isRight = rightBlock == &lane;
    engine::SceneObject* closed = isRight ? leftBlock.Get() : rightBlock.Get();
    // Later entries come here again with the piece already off, which changes nothing.
    if (closed != nullptr) closed->SetActive(false);
    // The sign carries the side: an offsetFromCenter of 1.5 gives 1.5 for the right lane and -1.5
    // for the left.
    const float lockOffset = isRight ? offsetFromCenter : -offsetFromCenter;
    if (other.CompareTag("WorkTable")) {
        // The table is limited at lockOffset, while the player gets midMovement until its own
        // collider enters and takes the branch below.
        if (auto* table = other.GetComponentInParent<WorkTableObject>())
            table->LockObjectMovementRange(isRight, lockOffset, moveTime);
        if (auto player = PlayerController::Instance())
            player->StackEnteredRoadDivider(isRight, midMovement);
    } else if (other.CompareTag("Player")) {
        if (auto player = PlayerController::Instance())
            player->MidRoadSeperatorCollision(isRight, lockOffset, moveTime);
    }
}

void BarricadeCollisionManager::OnDrawGizmos() {
    const engine::Vec3 side = engine::math::kRight * offsetFromCenter;
    engine::Gizmos::DrawLine(transform().position() - side, transform().position() + side);
}

void BarricadeCollisionManager::CheckData(std::vector<std::string>& problems) const {
    auto lane = [&problems](const engine::Ref<engine::SceneObject>& block, const char* field) {
        // An unset lane ends the check here, because the tests below read through block.
        if (!block) {
            problems.push_back(std::string("'") + field +
                               "' is not set: the divider has no such lane");
            return;
        }
        if (block->GetComponent<RoadCollider>() == nullptr)
            problems.push_back(std::string("the lane '") + block->name + "' (" + field +
                               ") has no RoadCollider, so nothing entering it is held in it");
        auto* trigger = block->GetComponent<engine::Collider>();
        if (trigger == nullptr || !trigger->isTrigger)
            problems.push_back(std::string("the lane '") + block->name + "' (" + field +
                               ") has no trigger collider");
    };
    lane(rightBlock, "rightBlock");
    lane(leftBlock, "leftBlock");
    // Two unset lanes would compare equal as well, so rightBlock is tested first.
    if (rightBlock && rightBlock == leftBlock)
        problems.push_back("'rightBlock' and 'leftBlock' are the same lane");
}

void BarricadeCollisionManager::Reflect(engine::Reflector<BarricadeCollisionManager>& r) {
    using C = BarricadeCollisionManager;
    r.Field("rightBlock", &C::rightBlock);
    r.Field("leftBlock", &C::leftBlock);
    r.Field("offsetFromCenter", &C::offsetFromCenter);
    r.Field("moveTime", &C::moveTime, engine::NonNegative);
    r.Field("midMovement", &C::midMovement);
}

ENGINE_REFLECT(BarricadeCollisionManager)
