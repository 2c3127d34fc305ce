/*
 * Holds the lists that cameras, rigs and brains join and leave, and drives the last two once a
 * frame: first the rigs compute their poses, then the brains read them.
 */
#include "engine/camera/CameraSystem.h"

#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Engine.h"
#include "engine/core/PtrList.h"

namespace engine {

// AddUnique and RemoveItem work on plain pointers; the components stay owned by the engine.
void CameraSystem::Add(Camera& c) {
    AddUnique(cameras_, c);
}
void CameraSystem::Remove(Camera& c) {
    RemoveItem(cameras_, c);
}
void CameraSystem::Add(VirtualCamera& v) {
    AddUnique(rigs_, v);
}
void CameraSystem::Remove(VirtualCamera& v) {
    RemoveItem(rigs_, v);
}
void CameraSystem::Add(CameraBrain& b) {
    AddUnique(brains_, b);
}
void CameraSystem::Remove(CameraBrain& b) {
    RemoveItem(brains_, b);
}

void CameraSystem::OnLateTick() {
    Engine& e = engine();
    const float scaled = e.time.deltaTime;
    const float unscaled = e.time.unscaledDeltaTime;
    // A brain on unscaled time drives its rigs on unscaled time too.
    bool anyUnscaled = false;
    // One brain on unscaled time is enough to move the rigs of the others on it too, since a rig
    // is updated once a frame with a single dt.
    for (CameraBrain* b : brains_) anyUnscaled = anyUnscaled || b->ignoreTimeScale;
    const float rigDt = anyUnscaled ? unscaled : scaled;
    // Copies: a rig or brain callback may enable or disable others.
    rigsRun_.assign(rigs_.begin(), rigs_.end());
    for (VirtualCamera* v : rigsRun_) {
        e.SafeCall(v, "UpdateState", [&] { v->UpdateState(rigDt); });
    }
    brainsRun_.assign(brains_.begin(), brains_.end());
    for (CameraBrain* b : brainsRun_) {
        e.SafeCall(b, "ManualUpdate",
                   [&] { b->ManualUpdate(b->ignoreTimeScale ? unscaled : scaled); });
    }
}

}  // namespace engine
