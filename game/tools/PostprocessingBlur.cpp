/*
 * Passes a blur radius to the renderer for the camera on the same object. Apply sends the value
 * and remembers it in applied_, so LateUpdate calls it again only after radius has changed.
 */
#include "game/tools/PostprocessingBlur.h"

#include <algorithm>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/render/RenderWorld.h"

void PostprocessingBlur::OnEnable() {
    camera_ = GetComponent<engine::Camera>();
    if (!camera_) {
        engine::Log::Error("PostprocessingBlur: no camera on '{}'; nothing is blurred", name());
        return;
    }
    Apply();
}

void PostprocessingBlur::LateUpdate() {
    if (radius != applied_) Apply();
}

void PostprocessingBlur::OnDisable() {
    if (engine::Camera* cam = camera_.Get())
        engine().GetService<engine::RenderWorld>().SetBlur(*cam, 0);
    applied_ = 0.0f;
}

void PostprocessingBlur::Apply() {
    // Remembers the radius as set, before the clamp and even without a camera; otherwise
    // LateUpdate would call Apply every frame.
    applied_ = radius;
    if (engine::Camera* cam = camera_.Get())
        engine().GetService<engine::RenderWorld>().SetBlur(*cam, std::max(radius, 0.0f));
}

void PostprocessingBlur::Reflect(engine::Reflector<PostprocessingBlur>& r) {
    r.Field("radius", &PostprocessingBlur::radius, engine::NonNegative);
}

ENGINE_REFLECT(PostprocessingBlur)
