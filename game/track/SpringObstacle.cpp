/*
 * Throws one table and then removes itself. The first contact with a work table turns the stored
 * forces into the spring's frame, and the first table that may be thrown gets them. From there
 * control runs through tween callbacks: Bounce, then ScaleDownAndDestroy, then the object's
 * destruction.
 */
#include "game/track/SpringObstacle.h"

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"
#include "game/track/WorkTableObject.h"

void SpringObstacle::Start() {
    engine::LogDataProblems(*this);
}

void SpringObstacle::OnTriggerEnter(engine::Collider& other) {
    if (_isTriggered || !other.CompareTag("WorkTable")) return;
    // The stored push is turned into the spring's frame once: turning it again at every touch
    // would flip a mirrored spring's push back and forth.
    if (!_forceTurned) {
        _forceTurned = true;
        // For a spring whose right axis is (-1, 0, 0), a table force of (200, 500, 300) becomes
        // (-200, 500, 300) and a torque of 5 becomes -5. The results overwrite the fields.
        const engine::Vec3 right = transform().right();
        tableForce = right * tableForce.x + engine::Vec3(0, tableForce.y, tableForce.z);
        torqueForce = right.x * torqueForce;
    }
    WorkTableObject* table = other.GetComponentInParent<WorkTableObject>();
    // The return comes before _isTriggered is set, so a touch by the constant table leaves the
    // spring armed for the next one.
    if (table == nullptr || table->isPLayerConstantTable) return;
    table->StartThrowTableRoutine(tableForce, coinForce, torqueForce);
    _isTriggered = true;
    Bounce();
}

void SpringObstacle::Bounce() {
    engine::MeshRenderer* model = _springModel.Get();
    // With no model there is no bounce to wait for, yet the spring must still go away.
    if (model == nullptr) {
        ScaleDownAndDestroy();
        return;
    }
    engine::Ref<engine::MeshRenderer> target = model;
    const int id = blendId;
    // The blend weight runs from its present value to 100, and only the end of that tween starts
    // the shrinking.
    engine::tween::ToFloat(
        *model, [target, id] { return target->GetBlendShapeWeight(id); },
        [target, id](float w) { target->SetBlendShapeWeight(id, w); }, 100.0f, springDuration)
        .SetEase(ease)
        .OnComplete([this] { ScaleDownAndDestroy(); });
}

// Destruction waits for the end of the scaling, because the tween works on this object's own
// transform.
void SpringObstacle::ScaleDownAndDestroy() {
    engine::tween::Scale(transform(), 0.0f, 0.3f).OnComplete([this] {
        engine().Destroy(sceneObject());
    });
}

void SpringObstacle::CheckData(std::vector<std::string>& problems) const {
    if (!_springModel)
        problems.push_back("'_springModel' is not set, so the spring shows no bounce");
    if (blendId < 0 || blendId >= engine::MeshRenderer::kMaxBlendShapes)
        problems.push_back("'blendId' " + std::to_string(blendId) + " is not a blend shape (0 to " +
                           std::to_string(engine::MeshRenderer::kMaxBlendShapes - 1) + ")");
}

void SpringObstacle::Reflect(engine::Reflector<SpringObstacle>& r) {
    using C = SpringObstacle;
    r.Field("_springModel", &C::_springModel);
    r.Field("blendId", &C::blendId);
    r.Field("springDuration", &C::springDuration, engine::NonNegative);
    r.Field("ease", &C::ease);
    r.Field("tableForce", &C::tableForce);
    r.Field("coinForce", &C::coinForce);
    r.Field("torqueForce", &C::torqueForce);
    r.Method("Bounce", &C::Bounce);
    r.Method("ScaleDownAndDestroy", &C::ScaleDownAndDestroy);
}

ENGINE_REFLECT(SpringObstacle)
