#pragma once
// The idle scene's look-up of its deposit areas by SaveId, and its entry and exit points. One per
// scene: a later one takes the slot over after logging an error.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/ReflectFwd.h"
#include "idle/DepositMoneyArea.h"

namespace ActionIdleMovement {

class IdleLevelEndController : public engine::Component {
public:
    static void Reflect(engine::Reflector<IdleLevelEndController>& r);

    std::vector<engine::Ref<DepositMoneyArea>> areas;
    // Filled on the first frame, by SaveId; of two areas with one SaveId the first is kept.
    std::map<std::string, engine::Ref<DepositMoneyArea>, std::less<>> AreaMap;
    engine::Ref<engine::Transform> startPoint;
    engine::Ref<engine::Transform> endPoint;

    // The live controller; empty when there is none.
    static engine::Ref<IdleLevelEndController> Instance();

    engine::Vec3 EnterPosition() const;
    engine::Vec3 ExistPosition() const;
    // Moves this object so that startPoint lands on aimPosition.
    void SetPosition(const engine::Vec3& aimPosition);

    void OnCreate() override;
    void Start() override;

private:
    static size_t Slot();
};

}  // namespace ActionIdleMovement
