#pragma once
// A gate on the track with a work table inside: it sets the table's operation and number (or makes
// it an upgrade or downgrade table) and, when passed, hands the table to the front stack and
// shrinks away, together with the other door of its pair.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/data/DataCheck.h"
#include "engine/render/Material.h"
#include "game/track/WorkTableObject.h"

namespace engine {
class MeshRenderer;
class Text3D;
}  // namespace engine

class DoorScript : public engine::Component, public engine::DataChecked {
public:
    static void Reflect(engine::Reflector<DoorScript>& r);

    // The table handed to the front stack on passing; one of the door's descendants.
    engine::Ref<WorkTableObject> table;
    engine::Ref<engine::Text3D> doorText;
    engine::Ref<engine::Text3D> upgradeText;
    engine::Material upgradeMaterial;
    engine::Ref<engine::MeshRenderer> doorMesh;
    int tableNumber = 0;
    WorkTableObject::mathSystem _mathSystem = WorkTableObject::mathSystem::Additive;
    bool isUpgrade = false;
    bool isDowngrade = false;
    // Heard when the door is taken: the gain for adding, multiplying and upgrade doors, the loss
    // for subtracting and downgrade doors. Either may be empty.
    engine::AudioClipPtr gainSound;
    engine::AudioClipPtr lossSound;

    // Configures the inner table and the door's look.
    void SetTableValue();
    // True for a subtracting or downgrade door.
    bool TakesAway() const;
    // The door was taken: its sound, then it (or both doors of its pair) goes, colliders first.
    void ScaleDownAndGetDestroyed();
    void ScaleDownAndDestroy();

    void CheckData(std::vector<std::string>& problems) const override;
    void Start() override;
};
