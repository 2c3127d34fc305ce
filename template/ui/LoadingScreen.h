/*
 * The fadedIn_ flag decides which of FadeIn and FadeOut has an effect, so the two only act in
 * alternation.
 */
#pragma once
// A full-screen overlay whose graphics fade in and out together.
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"
#include "template/helper/Singleton.h"

namespace engine {
class Graphic;
}

namespace TamselTemplate::UI {

class LoadingScreen : public Helper::Singleton<LoadingScreen> {
public:
    static void Reflect(engine::Reflector<LoadingScreen>& r);
    float fadeDuration = 0.0f;

    bool fadedIn() const { return fadedIn_; }
    void Start() override;
    void FadeIn();
    void FadeOut();

private:
    void SetAlpha(float alpha);
    void Fade(float from, float to);

    // True from the outset to match the opaque alpha Start sets, so the first call to act is
    // FadeOut.
    bool fadedIn_ = true;
    std::vector<engine::Ref<engine::Graphic>> graphics_;
};

}  // namespace TamselTemplate::UI
