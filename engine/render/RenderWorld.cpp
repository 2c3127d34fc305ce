#include "engine/render/RenderWorld.h"

#include "engine/core/PtrList.h"

namespace engine {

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

}  // namespace engine
