#pragma once
// Designer-bound events with one fixed argument type, for scene wiring.
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/data/DesignerEvent.h"

using DesignerEventFlag = engine::DesignerEvent<bool>;
using DesignerEventInt = engine::DesignerEvent<int>;
using DesignerEventFloat = engine::DesignerEvent<float>;
using DesignerEventVector = engine::DesignerEvent<engine::Vec3>;
using DesignerEventObject = engine::DesignerEvent<engine::Ref<engine::SceneObject>>;
