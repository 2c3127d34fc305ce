/*
 * Builds four walls around a rectangular area as child objects. Validation first makes the walls
 * if the list does not hold them, then sets each one's position, turn and scale from the size
 * fields, so a changed size moves the existing walls rather than adding more.
 */
#include "game/tools/HollowSquare.h"

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"

void HollowSquare::OnValidate() {
    if (Walls.size() != 4 || !Walls[0]) {
        Walls.clear();
        for (int i = 0; i < 4; ++i) {
            engine::SceneObject& wall = engine().CreateObject("Wall", &transform());
            wall.AddComponent<engine::MeshRenderer>().mesh = engine::PrimitiveType::Cube;
            wall.AddComponent<engine::BoxCollider>();
            Walls.emplace_back(&wall.transform());
        }
    }
    // Half the height lifts the walls so that they stand on the object's own plane.
    const float y = Height / 2;
    // Centres lie half a thickness beyond the edge: Width 1 and WallDepth 0.2 give 0.6, which
    // leaves the inner face at 0.5.
    const float side = Width / 2 + WallDepth / 2;
    const float end = Depth / 2 + WallDepth / 2;
    struct Place {
        engine::Vec3 position;
        bool turned;
    };
    const Place places[4] = {
        {{side, y, 0}, true}, {{-side, y, 0}, true}, {{0, y, end}, false}, {{0, y, -end}, false}};
    for (int i = 0; i < 4; ++i) {
        engine::Transform* wall = Walls[static_cast<size_t>(i)].Get();
        if (wall == nullptr) continue;
        wall->SetLocalPosition(places[i].position);
        wall->SetLocalRotation(places[i].turned ? engine::math::Euler(0, 90, 0)
                                                : engine::math::Identity());
        // A turned wall's local x runs along z, so its length comes from Depth. The two extra
        // thicknesses close the corners: Depth 1 and WallDepth 0.2 give 1.4.
        wall->SetLocalScale(places[i].turned
                                ? engine::Vec3(Depth + 2 * WallDepth, Height, WallDepth)
                                : engine::Vec3(Width + 2 * WallDepth, Height, WallDepth));
    }
}

void HollowSquare::Reflect(engine::Reflector<HollowSquare>& r) {
    using C = HollowSquare;
    r.Field("Width", &C::Width);
    r.Field("Depth", &C::Depth);
    r.Field("Height", &C::Height);
    r.Field("WallDepth", &C::WallDepth);
    r.Field("Walls", &C::Walls);
}

ENGINE_REFLECT(HollowSquare)
