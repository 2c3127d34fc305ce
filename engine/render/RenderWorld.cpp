/*
 * Keeps the lists of enabled drawables and lights, and answers which light and which blur radius
 * apply. The lists hold plain pointers, so an object must be removed before it is destroyed. Blurs
 * hold a Ref instead, which lets entries of dead cameras be noticed and dropped.
 */
#include "engine/render/RenderWorld.h"

#include <algorithm>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/PtrList.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"

namespace engine {

void RenderWorld::OnEndOfFrame() {
    KeepRoom(meshes_, engine().CountObjectsOfType<MeshRenderer>());
    KeepRoom(particles_, engine().CountObjectsOfType<ParticleEffect>());
    KeepRoom(shadows_, engine().CountObjectsOfType<BlobShadow>());
}

void RenderWorld::Add(MeshRenderer& m) {
    AddUnique(meshes_, m);
}
void RenderWorld::Remove(MeshRenderer& m) {
    RemoveItem(meshes_, m);
}
void RenderWorld::Add(ParticleEffect& p) {
    AddUnique(particles_, p);
}
void RenderWorld::Remove(ParticleEffect& p) {
    RemoveItem(particles_, p);
}
void RenderWorld::Add(BlobShadow& s) {
    AddUnique(shadows_, s);
}
void RenderWorld::Remove(BlobShadow& s) {
    RemoveItem(shadows_, s);
}
void RenderWorld::Add(Light& l) {
    AddUnique(lights_, l);
}
void RenderWorld::Remove(Light& l) {
    RemoveItem(lights_, l);
}

DirectionalLight RenderWorld::CurrentLight() const {
    return lights_.empty() ? light : lights_.front()->Settings();
}

// The camera's old entry goes before a new one is added, so it has at most one: setting 8 and then
// 3 leaves 3, and setting 0 just removes it.
void RenderWorld::SetBlur(Camera& cam, float radius) {
    // Cameras destroyed without clearing theirs go first.
    std::erase_if(blurs_, [&](const Blur& b) { return !b.camera || b.camera == &cam; });
    if (radius > 0.0f) blurs_.push_back({Ref<Camera>(cam), radius});
}

float RenderWorld::BlurRadius(const Camera& cam) const {
    for (const Blur& b : blurs_) {
        if (b.camera.Get() == &cam) return b.radius;
    }
    return 0.0f;
}

}  // namespace engine
