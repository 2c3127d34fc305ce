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
engine::SceneObject& MakePad(engine::Transform& parent, const char* name, float width, bool up) {
    engine::SceneObject& pad = parent.engine().CreateObject(name, &parent);
    pad.SetTag(up ? "JumpPad" : "DownPad");
    pad.SetLayer(parent.sceneObject().layer());
    auto& box = pad.AddComponent<engine::BoxCollider>();
    box.isTrigger = true;
    box.size = {1.0f, 2.0f, 0.6f};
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
    if (!jumpPadStart)
        jumpPadStart =
            &MakePad(transform(), "JumpPad", areaWidth, true).AddComponent<JumpPadScript>();
    if (!groundObj) {
        engine::SceneObject& ground = engine().CreateObject("RaisedGround", &transform());
        auto& look = ground.AddComponent<engine::MeshRenderer>();
        look.mesh = engine::PrimitiveType::Cube;
        look.material = engine::Material(engine::Color(0.925f, 0.902f, 0.965f, 1.0f), "Track");
        groundObj = &ground;
    }
    if (!downPad)
        downPad = &MakePad(transform(), "DownPad", areaWidth, false).AddComponent<DownPadScript>();
    // Made now or placed by the designer, all three follow the area's values.
    JumpPadScript& up = *jumpPadStart;
    up.transform().SetLocalPosition({0, 0, 0});
    up.jumpHeight = jumpHeight;
    up.jumpDuration = jumpDuration;
    up.rightLeftOffset = rightLeftOffset;
    up.isFullArea = isFullArea;
    if (auto* box = up.box()) box->size.x = areaWidth;
    groundObj->transform().SetLocalPosition({0, jumpHeight - 0.1f, zOffset + areaLength / 2});
    groundObj->transform().SetLocalScale({areaWidth, 0.2f, areaLength});
    DownPadScript& down = *downPad;
    down.transform().SetLocalPosition({0, jumpHeight, zOffset + areaLength});
    down.jumpHeight = jumpHeight;
    down.jumpDuration = jumpDuration;
    if (auto* box = down.GetComponent<engine::BoxCollider>()) box->size.x = areaWidth;
}

std::vector<engine::SceneObject*> JumpPadAreaCreator::BakedObjects() const {
    std::vector<engine::SceneObject*> out;
    if (jumpPadStart) out.push_back(&jumpPadStart->sceneObject());
    if (groundObj) out.push_back(groundObj.Get());
    if (downPad) out.push_back(&downPad->sceneObject());
    return out;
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
