#include "template/data/RemoteParameters.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "engine/core/Application.h"
#include "template/controllers/GameController.h"

namespace TamselTemplate::Data {

namespace {

using nlohmann::json;

// The record's fields in declaration order, which is also the order of the JSON keys.
template <class F>
void ForEachField(RemoteParameters& p, F&& f) {
    f("isDebugModev3", p.isDebugModev3);
    f("repeat_level_start", p.repeat_level_start);
    f("sensitivity", p.sensitivity);
    f("playerMoveSpeedv2", p.playerMoveSpeedv2);
    f("inGameCameraFov", p.inGameCameraFov);
    f("isDestroyZero", p.isDestroyZero);
    f("coinRejectedForce", p.coinRejectedForce);
    f("coinRejectedJumpCut", p.coinRejectedJumpCut);
    f("levelEndFanusHeightDecrease", p.levelEndFanusHeightDecrease);
    f("levelEndFanusHeightDecreaseNext", p.levelEndFanusHeightDecreaseNext);
    f("levelEndFirstDuration", p.levelEndFirstDuration);
    f("levelEndSecondDuration", p.levelEndSecondDuration);
    f("levelEndHaptic", p.levelEndHaptic);
    f("levelEndCoinScaleFactor", p.levelEndCoinScaleFactor);
    f("levelEndGlassCoinScaleFactor", p.levelEndGlassCoinScaleFactor);
    f("glassCoinScaleFactor", p.glassCoinScaleFactor);
    f("isFirstStackOldWay", p.isFirstStackOldWay);
    f("timeBetweenHaptics", p.timeBetweenHaptics);
}

json ToValue(bool v) {
    return v;
}
json ToValue(int v) {
    return v;
}
json ToValue(float v) {
    return v;
}
json ToValue(const engine::Vec3& v) {
    json o = json::object();
    o["x"] = v.x;
    o["y"] = v.y;
    o["z"] = v.z;
    return o;
}

bool FromValue(const json& j, bool& out) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
}
bool FromValue(const json& j, int& out) {
    if (!j.is_number_integer()) return false;
    const auto v = j.get<int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}
bool FromValue(const json& j, float& out) {
    if (!j.is_number()) return false;
    // A number beyond float range would become infinity, which the text form cannot hold.
    const auto v = j.get<float>();
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}
bool FromValue(const json& j, engine::Vec3& out) {
    if (!j.is_object()) return false;
    engine::Vec3 v = out;
    const char* axes[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        auto it = j.find(axes[i]);
        if (it == j.end()) continue;
        if (!FromValue(*it, v[i])) return false;
    }
    out = v;
    return true;
}

const char* Expected(bool) {
    return "a boolean";
}
const char* Expected(int) {
    return "an integer";
}
const char* Expected(float) {
    return "a number";
}
const char* Expected(const engine::Vec3&) {
    return "an object with numbers x, y, z";
}

}  // namespace

std::string RemoteParameters::buildVersion() const {
    return engine::Application::version();
}

std::map<std::string, std::string>& RemoteParameters::RemoteConfigData() {
    static std::map<std::string, std::string> data;
    return data;
}

std::string RemoteParameters::ToJson() const {
    // ordered_json keeps the declaration order of the keys.
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    ForEachField(const_cast<RemoteParameters&>(*this),
                 [&](const char* key, const auto& value) { o[key] = ToValue(value); });
    return o.dump();
}

bool RemoteParameters::FromJson(std::string_view text, std::string* error) {
    json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        if (error) *error = "tuning text is not a JSON object";
        return false;
    }
    std::string problems;
    ForEachField(*this, [&](const char* key, auto& field) {
        auto it = parsed.find(key);
        if (it == parsed.end()) return;
        if (!FromValue(*it, field)) {
            if (!problems.empty()) problems += "; ";
            problems += std::string("\"") + key + "\" should be " + Expected(field);
        }
    });
    if (!problems.empty()) {
        if (error) *error = problems;
        return false;
    }
    return true;
}

std::string RemoteParameters::RemoteConfigText() {
    const auto& data = RemoteConfigData();
    if (data.empty()) return {};
    std::string text = "---------------------------------------\nRemote Parameters: ";
    for (const auto& [key, value] : data) text += "\n" + key + ": " + value;
    return text;
}

void RemoteParameters::OnGUI() {
    if (!Controllers::GameController::IsDebugMode()) return;
    const std::string text = RemoteConfigText();
    if (text.empty()) return;
    Controllers::GameController::DrawOverlayLabel(
        text, 0.0f, 50.0f, float(engine::Application::screenWidth()),
        float(engine::Application::screenHeight()), Controllers::OverlayAlign::UpperRight);
}

void RemoteParameters::Reflect(engine::Reflector<RemoteParameters>& r) {
    using C = RemoteParameters;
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
