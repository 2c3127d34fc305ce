/*
 * Converts the tuning record to JSON and back, and explains a failed load in words. Loading goes
 * through the reflection layer, which returns errors that each point at a place in the text;
 * FromJson groups them by field and names the kind of value expected there. That kind is read from
 * a default-built record written by the same ToJson, so the messages follow the field list without
 * a second table.
 */
#include "template/data/RemoteParameters.h"

#include <vector>

#include "engine/core/Application.h"
#include "engine/data/Reflect.h"

namespace TamselTemplate::Data {

namespace {

engine::WriteContext JsonForm() {
    engine::WriteContext w;
    // Expected relies on this form: its last case lists the keys of an object.
    w.vectorsAsObjects = true;
    return w;
}

// What the value of a key must be, told by the kind of its construction default in the JSON form.
std::string Expected(const engine::Json& form) {
    if (form.is_boolean()) return "a boolean";
    // Integers must be tested first, since is_number holds for them too: -1 gives "an integer",
    // 0.8 "a number".
    if (form.is_number_integer()) return "an integer";
    if (form.is_number()) return "a number";
    // Reached by the vector field, which gives "an object with numbers x, y, z".
    std::string keys;
    for (auto it = form.begin(); it != form.end(); ++it) {
        keys += (keys.empty() ? "" : ", ") + it.key();
    }
    return "an object with numbers " + keys;
}

}  // namespace

std::string RemoteParameters::buildVersion() const {
    return engine::Application::version();
}

std::string RemoteParameters::ToJson() const {
    return engine::ToJson(*this, JsonForm());
}

bool RemoteParameters::FromJson(std::string_view text, std::string* error) {
    std::vector<engine::DataError> errors;
    // On success the caller's error string is left untouched.
    if (engine::FromJson(text, *this, errors)) return true;
    std::string problems;
    for (const engine::DataError& e : errors) {
        // An empty pointer means the whole text, so one general message replaces the list of
        // fields.
        if (e.pointer.empty()) {
            problems = "tuning text is not a JSON object";
            break;
        }
    }
    if (problems.empty()) {
        // One line per field at fault, in field order.
        static const engine::Json defaults = engine::Json::parse(RemoteParameters().ToJson());
        for (auto field = defaults.begin(); field != defaults.end(); ++field) {
            std::string pointer;
            engine::AppendPointerToken(pointer, field.key());
            bool faulty = false;
            // An error inside a vector, such as /coinRejectedForce/x, counts for the whole field,
            // and several of them still give one message. The added slash keeps
            // levelEndFanusHeightDecrease from matching errors of levelEndFanusHeightDecreaseNext.
            for (const engine::DataError& e : errors) {
                faulty = faulty || e.pointer == pointer || e.pointer.starts_with(pointer + "/");
            }
            if (!faulty) continue;
            if (!problems.empty()) problems += "; ";
            problems += "\"" + field.key() + "\" should be " + Expected(field.value());
        }
    }
    if (error) *error = problems;
    return false;
}

void RemoteParameters::Reflect(engine::Reflector<RemoteParameters>& r) {
    using C = RemoteParameters;
    // The order here is also the order of the messages in FromJson. RemoteConfigData is left out,
    // which keeps it out of the saved text.
    r.Field("isDebugModev3", &C::isDebugModev3);
    r.Field("repeat_level_start", &C::repeat_level_start);
    r.Field("sensitivity", &C::sensitivity);
    r.Field("playerMoveSpeedv2", &C::playerMoveSpeedv2);
    r.Field("inGameCameraFov", &C::inGameCameraFov);
    r.Field("isDestroyZero", &C::isDestroyZero);
    r.Field("coinRejectedForce", &C::coinRejectedForce);
    r.Field("coinRejectedJumpCut", &C::coinRejectedJumpCut);
    r.Field("levelEndFanusHeightDecrease", &C::levelEndFanusHeightDecrease);
    r.Field("levelEndFanusHeightDecreaseNext", &C::levelEndFanusHeightDecreaseNext);
    r.Field("levelEndFirstDuration", &C::levelEndFirstDuration);
    r.Field("levelEndSecondDuration", &C::levelEndSecondDuration);
    r.Field("levelEndHaptic", &C::levelEndHaptic);
    r.Field("levelEndCoinScaleFactor", &C::levelEndCoinScaleFactor);
    r.Field("levelEndGlassCoinScaleFactor", &C::levelEndGlassCoinScaleFactor);
    r.Field("glassCoinScaleFactor", &C::glassCoinScaleFactor);
    r.Field("isFirstStackOldWay", &C::isFirstStackOldWay);
    r.Field("timeBetweenHaptics", &C::timeBetweenHaptics);
}

}  // namespace TamselTemplate::Data

ENGINE_REFLECT(TamselTemplate::Data::RemoteParameters)
