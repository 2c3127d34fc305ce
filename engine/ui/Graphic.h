#pragma once
// Base of the drawn UI elements. A graphic belongs to the nearest Canvas above it (itself
// included); it is drawn and hit only while enabled, active and under an enabled canvas.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

template <class T>
class Reflector;

class Canvas;
class RectTransform;

class Graphic : public Component {
public:
    static void Reflect(Reflector<Graphic>& r);

    Color color = Color::White();
    // Whether the element takes touches (is hit and blocks what lies behind it).
    bool raycastTarget = true;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Null when the object has no RectTransform.
    RectTransform* rectTransform() const;
    // The nearest enabled canvas in the parents (the object itself included), or null.
    Canvas* canvas() const;
};

}  // namespace engine
