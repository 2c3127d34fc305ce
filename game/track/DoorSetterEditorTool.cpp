/*
 * Registers the tool's two values with the reflection system and runs no logic itself.
 */
#include "game/track/DoorSetterEditorTool.h"

#include "engine/data/Reflect.h"

void DoorSetterEditorTool::Reflect(engine::Reflector<DoorSetterEditorTool>& r) {
    r.Field("multiplyAmount", &DoorSetterEditorTool::multiplyAmount);
    r.Field("_mathSystem", &DoorSetterEditorTool::_mathSystem);
}

ENGINE_REFLECT(DoorSetterEditorTool)
