/*
 * Builds a jump area out of a pad going up, a raised block and a pad coming down. OnBake creates
 * whichever of the three is not set, then writes the area's position, size and jump values into
 * all of them, so a bake with the pieces already set adjusts them instead of adding more. MakePad
 * gives a new pad its trigger, ramp and chevrons, and BakedObjects lists the pieces that are set.
 */
#include "game/track/JumpPadAreaCreator.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/text/Text3D.h"
#include "game/track/DownPadScript.h"
#include "game/track/JumpPadScript.h"

namespace {

// A pad: a trigger box across the area, tagged, on the area's layer, with a ramp of the area's
// height (up to the raised ground, or down from it) and chevrons to show which way it goes.
engine::SceneObject& MakePad(engine::Transform& parent, const char* name, float width, float height,
                             bool up) {
    engine::Engine& e = parent.engine();
    engine::SceneObject& pad = e.CreateObject(name, &parent);
    pad.SetTag(up ? "JumpPad" : "DownPad");
    pad.SetLayer(parent.sceneObject().layer());
    auto& box = pad.AddComponent<engine::BoxCollider>();
    box.isTrigger = true;
    // The width of 1 is provisional, since OnBake sets size.x to the area's width. Centred at half
    // its height of 2, the box stands on the pad's origin.
    box.size = {1.0f, 2.0f, 0.6f};
    box.center = {0, 1.0f, 0};
    // The ramp runs 2 units along the road: before the pad going up, after it coming down.
    const float run = 2.0f;
    // A height of 0 gives a flat ramp. With height 2 the slope is 45 degrees and the length about
    // 2.83.
    const float slope = std::atan2(height, run) * 180.0f / engine::math::kPi;
    const float length = std::sqrt(run * run + height * height);
    // These offsets place the ramp's centre. At height 2 the way up is centred 1 above and 1
    // before the pad, so its top ends over the pad; the way down is centred 1 below and 1 beyond,
    // so it starts at the pad.
    const float dz = up ? -run / 2 : run / 2;
    const float dy = up ? height / 2 : -height / 2;
    // A negative turn about x raises the far end, which the way up needs.
    const float tilt = up ? -slope : slope;
    engine::SceneObject& ramp = e.CreateObject("Ramp", &pad.transform());
    ramp.transform().SetLocalPosition({0, dy, dz});
    ramp.transform().SetLocalRotation(engine::math::Euler(tilt, 0, 0));
    ramp.transform().SetLocalScale({width, 0.1f, length});
    auto& look = ramp.AddComponent<engine::MeshRenderer>();
    look.mesh = engine::PrimitiveType::Cube;
    look.material = engine::Material(engine::Color(1.0f, 0.898f, 0.541f, 1.0f), "Pad");
    for (int i = -1; i <= 1; ++i) {
        engine::SceneObject& chevron = e.CreateObject("Chevron", &pad.transform());
        // The three stand at -0.3, 0 and 0.3 of the width, so at -1.2, 0 and 1.2 for a width of 4.
        // The extra 0.07 lifts them off the ramp's centre plane, clear of its 0.1 thickness.
        chevron.transform().SetLocalPosition(
            {0.3f * width * static_cast<float>(i), dy + 0.07f, dz});
        // The 90 degrees lay the text flat, and the tilt then matches it to the ramp.
        chevron.transform().SetLocalRotation(engine::math::Euler(90 + tilt, 0, 0));
        auto& label = chevron.AddComponent<engine::Text3D>();
        label.text = up ? "^" : "v";
        label.fontSize = 0.6f;
        label.color = engine::Color(0.949f, 0.62f, 0.22f, 1.0f);
    }
    return pad;
}

}  // namespace

void JumpPadAreaCreator::OnBake() {
    if (!jumpPadStart)
        jumpPadStart = &MakePad(transform(), "JumpPad", areaWidth, jumpHeight, true)
                            .AddComponent<JumpPadScript>();
    if (!groundObj) {
        engine::SceneObject& ground = engine().CreateObject("RaisedGround", &transform());
        auto& look = ground.AddComponent<engine::MeshRenderer>();
        look.mesh = engine::PrimitiveType::Cube;
        look.material = engine::Material(engine::Color(0.925f, 0.902f, 0.965f, 1.0f), "Track");
        groundObj = &ground;
    }
    if (!downPad)
        downPad = &MakePad(transform(), "DownPad", areaWidth, jumpHeight, false)
                       .AddComponent<DownPadScript>();
    // Made now or placed by the designer, all three follow the area's values.
    JumpPadScript& up = *jumpPadStart;
    // The area's own origin marks the spot where the jump begins.
    up.transform().SetLocalPosition({0, 0, 0});
    up.jumpHeight = jumpHeight;
    up.jumpDuration = jumpDuration;
    up.rightLeftOffset = rightLeftOffset;
    up.isFullArea = isFullArea;
    // A pad placed by hand may lack a box; then only the width is skipped.
    if (auto* box = up.box()) box->size.x = areaWidth;
    // A solid block up to the raised road.
    groundObj->transform().SetLocalPosition({0, jumpHeight / 2, zOffset + areaLength / 2});
    // The cube scales about its centre, hence the halves in the position above. With jumpHeight 4,
    // zOffset 3 and areaLength 10 the centre is at y 2 and z 8, and the block spans y 0 to 4 and z
    // 3 to 13.
    groundObj->transform().SetLocalScale({areaWidth, jumpHeight, areaLength});
    DownPadScript& down = *downPad;
    // The far top edge of the block, y 4 and z 13 with the same numbers, so the drop starts where
    // the raised road ends.
    down.transform().SetLocalPosition({0, jumpHeight, zOffset + areaLength});
    down.jumpHeight = jumpHeight;
    down.jumpDuration = jumpDuration;
    if (auto* box = down.GetComponent<engine::BoxCollider>()) box->size.x = areaWidth;
}

std::vector<engine::SceneObject*> JumpPadAreaCreator::BakedObjects() const {
    std::vector<engine::SceneObject*> out;
    // Unset pieces are left out, so the list can be shorter than three or empty before a bake.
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
