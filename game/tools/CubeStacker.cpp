/*
 * Spawns an active copy of a template above this object on each press of space, one unit higher
 * every time.
 */
#include "game/tools/CubeStacker.h"

#include "engine/core/Engine.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Reflect.h"
#include "engine/input/KeyInput.h"

void CubeStacker::Update() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::Space)) return;
    // Raised before use: from 0 the first copy appears 4 units up, the next 5.
    ++count;
    const engine::Vec3 at =
        transform().position() + engine::math::kUp * static_cast<float>(count + 3);
    if (engine::SceneObject* copy =
            engine::Instantiate(objectTemplate, at, engine::math::Identity()))
        copy->SetActive(true);
}

void CubeStacker::Reflect(engine::Reflector<CubeStacker>& r) {
    r.Field("objectTemplate", &CubeStacker::objectTemplate);
    r.Field("count", &CubeStacker::count);
}

ENGINE_REFLECT(CubeStacker)
