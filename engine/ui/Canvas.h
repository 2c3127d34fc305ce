#pragma once
// A screen-overlay canvas. A canvas with no canvas above it is a root: its rectangle is the screen
// (one unit a pixel, origin lower left) and the UI system keeps its transform on the screen centre.
// Its graphics are drawn, and hit, in hierarchy order; root canvases stack by sortingOrder.
#include "engine/core/Component.h"

namespace engine {

template <class T>
class Reflector;

class RectTransform;

class Canvas : public Component {
public:
    static void Reflect(Reflector<Canvas>& r);

    int sortingOrder = 0;

    // Gives the object a RectTransform when it has none.
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    bool isRootCanvas() const;
    // A root canvas is put on the screen: centred by its pivot, unrotated, unscaled, screen-sized.
    void LayOnScreen();
    RectTransform& rectTransform() const;
};

}  // namespace engine
