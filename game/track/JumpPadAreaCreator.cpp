#include "game/track/JumpPadAreaCreator.h"

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/track/DownPadScript.h"
#include "game/track/JumpPadScript.h"

namespace {

// A pad: a trigger box across the area, tagged, on the area's layer, with a sloped plate to show
// which way it takes the runner.
engine::SceneObject& MakePad(engine::Transform& parent, const char* name, engine::Vec3 at,
                             float width, bool up) {
    engine::SceneObject& pad = parent.engine().CreateObject(name, &parent);
    pad.SetTag(up ? "JumpPad" : "DownPad");
    pad.SetLayer(parent.sceneObject().layer());
    pad.transform().SetLocalPosition(at);
    auto& box = pad.AddComponent<engine::BoxCollider>();
    box.isTrigger = true;
    box.size = {width, 2.0f, 0.6f};
    box.center = {0, 1.0f, 0};
    engine::SceneObject& plate = parent.engine().CreateObject("Ramp", &pad.transform());
    plate.transform().SetLocalPosition({0, up ? 0.12f : -0.12f, 0});
    plate.transform().SetLocalRotation(engine::math::Euler(up ? -14.0f : 14.0f, 0, 0));
    plate.transform().SetLocalScale({width, 0.08f, 1.0f});
    auto& look = plate.AddComponent<engine::MeshRenderer>();
    look.mesh = engine::PrimitiveType::Cube;
    look.material = engine::Material(engine::Color(0.99f, 0.78f, 0.18f, 1.0f), "Pad");
    look.castShadows = false;
    return pad;
}

}  // namespace

void JumpPadAreaCreator::OnBake() {
    const float end = zOffset + areaLength;
    if (!jumpPadStart) {
        engine::SceneObject& pad = MakePad(transform(), "JumpPad", {0, 0, 0}, areaWidth, true);
        auto& data = pad.AddComponent<JumpPadScript>();
        data.jumpHeight = jumpHeight;
        data.jumpDuration = jumpDuration;
        data.rightLeftOffset = rightLeftOffset;
        data.isFullArea = isFullArea;
        jumpPadStart = &data;
    }
    if (!groundObj) {
        engine::SceneObject& ground = engine().CreateObject("RaisedGround", &transform());
        ground.transform().SetLocalPosition({0, jumpHeight - 0.1f, zOffset + areaLength / 2});
        ground.transform().SetLocalScale({areaWidth, 0.2f, areaLength});
        auto& look = ground.AddComponent<engine::MeshRenderer>();
        look.mesh = engine::PrimitiveType::Cube;
        look.material = engine::Material(engine::Color(0.925f, 0.902f, 0.965f, 1.0f), "Track");
        groundObj = &ground;
    }
    if (!downPad) {
        engine::SceneObject& pad =
            MakePad(transform(), "DownPad", {0, jumpHeight, end}, areaWidth, false);
        auto& data = pad.AddComponent<DownPadScript>();
        data.jumpHeight = jumpHeight;
        data.jumpDuration = jumpDuration;
        downPad = &data;
    }
}

void JumpPadAreaCreator::Reflect(engine::Reflector<JumpPadAreaCreator>& r) {
    using C = JumpPadAreaCreator;
    r.Field("jumpPadStart", &C::jumpPadStart);
    r.Field("downPad", &C::downPad);
    r.Field("areaLength", &C::areaLength, engine::NonNegative);
    r.Field("groundObj", &C::groundObj);
    r.Field("zOffset", &C::zOffset);
    r.Field("jumpHeight", &C::jumpHeight, engine::NonNegative);
    r.Field("jumpDuration", &C::jumpDuration, engine::NonNegative);
    r.Field("rightLeftOffset", &C::rightLeftOffset);
    r.Field("isFullArea", &C::isFullArea);
    r.Field("areaWidth", &C::areaWidth, engine::NonNegative);
}

ENGINE_REFLECT(JumpPadAreaCreator)
