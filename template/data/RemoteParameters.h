#pragma once
// The flat tuning record: plain reflected data. Its Reflect list is the one list of its fields,
// which the JSON form follows key for key. Every reader takes its value at the moment of use, so
// a change to the record applies at the next read.
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/data/ReflectFwd.h"
#include "template/helper/Singleton.h"

namespace TamselTemplate::Data {

class RemoteParameters : public Helper::Singleton<RemoteParameters> {
public:
    static void Reflect(engine::Reflector<RemoteParameters>& r);
    bool isDebugModev3 = false;
    int repeat_level_start = -1;
    float sensitivity = 0.8f;
    float playerMoveSpeedv2 = 7.0f;
    float inGameCameraFov = 65.0f;
    bool isDestroyZero = true;
    engine::Vec3 coinRejectedForce{2.0f, 15.0f, 0.0f};
    float coinRejectedJumpCut = 0.7f;
    float levelEndFanusHeightDecrease = 2.0f;
    float levelEndFanusHeightDecreaseNext = 2.0f;
    float levelEndFirstDuration = 1.0f;
    float levelEndSecondDuration = 0.3f;
    bool levelEndHaptic = true;
    float levelEndCoinScaleFactor = 2.0f;
    float levelEndGlassCoinScaleFactor = 0.5f;
    float glassCoinScaleFactor = 0.75f;
    bool isFirstStackOldWay = true;
    float timeBetweenHaptics = 0.25f;

    // Raw key/value strings of a remote configuration source, listed by the debug overlay
    // (RemoteParametersOverlay); run-time state of this record, not part of its JSON form.
    std::map<std::string, std::string> RemoteConfigData;

    std::string buildVersion() const;

    // Compact JSON object of the record, keys in field order, the vector as {"x", "y", "z"}.
    std::string ToJson() const;
    // Overwrites the fields whose keys are present; unknown keys are ignored. A text that is not a
    // JSON object changes nothing; a value of the wrong kind leaves its field as it was. Returns
    // false and fills error (when given) on any such problem.
    bool FromJson(std::string_view text, std::string* error = nullptr);
};

}  // namespace TamselTemplate::Data
