#pragma once
// Shows each icon of its list in a child UI image "icon<index>", made on creation.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"

class IconPreview : public engine::Component {
public:
    static void Reflect(engine::Reflector<IconPreview>& r);

    // Image asset paths.
    std::vector<std::string> icons;

    void OnCreate() override;
};
