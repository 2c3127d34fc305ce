#include "engine/render/RenderWorld.h"

#include <algorithm>

namespace engine {
namespace {

template <class T>
void AddUnique(std::vector<T*>& list, T& item) {
    if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}
template <class T>
void RemoveItem(std::vector<T*>& list, T& item) {
    auto it = std::find(list.begin(), list.end(), &item);
    if (it != list.end()) list.erase(it);
}

}  // namespace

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
