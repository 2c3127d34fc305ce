#pragma once
// The parameters an animation controller would read: floats, ints, bools and triggers by name.
// There is no skeletal animation; game code and tests read the values back.
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/Component.h"

namespace engine {

template <class T>
class Reflector;

class Animator : public Component {
public:
    static void Reflect(Reflector<Animator>& r);

    float speed = 1.0f;
    bool applyRootMotion = false;
    // For data wiring: root motion on or off (engine::RootMotion moves the object while on).
    void SetApplyRootMotion(bool on) { applyRootMotion = on; }

    // A parameter's name is copied once, when it is first set: setting it again every frame takes
    // nothing from the heap.
    void SetFloat(std::string_view name, float value) { Set(name, value); }
    void SetInt(std::string_view name, int value) { Set(name, value); }
    void SetBool(std::string_view name, bool value) { Set(name, value); }
    // A trigger stays set until it is consumed or reset.
    void SetTrigger(std::string_view name) { Set(name, Trigger{true}); }
    void ResetTrigger(std::string_view name) { Set(name, Trigger{false}); }

    // 0, false when the parameter was never set or holds another kind.
    float GetFloat(std::string_view name) const;
    int GetInt(std::string_view name) const;
    bool GetBool(std::string_view name) const;
    bool IsTriggerSet(std::string_view name) const;
    // True once per SetTrigger: reads and clears it.
    bool ConsumeTrigger(std::string_view name);
    bool HasParameter(std::string_view name) const { return params_.count(name) != 0; }

private:
    struct Trigger {
        bool set = false;
    };
    using Value = std::variant<float, int, bool, Trigger>;
    template <class T>
    void Set(std::string_view name, T value) {
        if (auto it = params_.find(name); it != params_.end())
            it->second = value;
        else
            params_.emplace(std::string(name), value);
    }
    template <class T>
    const T* Find(std::string_view name) const {
        auto it = params_.find(name);
        return it == params_.end() ? nullptr : std::get_if<T>(&it->second);
    }
    std::map<std::string, Value, std::less<>> params_;
};

}  // namespace engine
