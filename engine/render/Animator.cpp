/*
 * Reads named parameters back from one map, where each name holds a single value of one kind.
 */
#include "engine/render/Animator.h"

namespace engine {

float Animator::GetFloat(std::string_view name) const {
    const float* v = Find<float>(name);
    // No conversion between kinds: an int set to 3 reads as 0 here.
    return v ? *v : 0.0f;
}

int Animator::GetInt(std::string_view name) const {
    const int* v = Find<int>(name);
    return v ? *v : 0;
}

bool Animator::GetBool(std::string_view name) const {
    const bool* v = Find<bool>(name);
    return v ? *v : false;
}

bool Animator::IsTriggerSet(std::string_view name) const {
    const Trigger* t = Find<Trigger>(name);
    return t != nullptr && t->set;
}

bool Animator::ConsumeTrigger(std::string_view name) {
    auto it = params_.find(name);
    if (it == params_.end()) return false;
    auto* t = std::get_if<Trigger>(&it->second);
    if (t == nullptr || !t->set) return false;
    // The parameter itself stays, so HasParameter remains true.
    t->set = false;
    return true;
}

}  // namespace engine
