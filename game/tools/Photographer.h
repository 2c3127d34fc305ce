#pragma once
// A screenshot key for the authoring tools. In a running game it does nothing; in the editor
// (Application::isEditor) keyCode saves the last drawn frame as a PNG under folderPath and, with
// breakAfterShot, stops game time.
#include <string>

#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"
#include "engine/input/KeyInput.h"

class Photographer : public engine::Component {
public:
    enum class Format { PNG = 0, JPEG = 1 };

    static void Reflect(engine::Reflector<Photographer>& r);

    std::string folderPath = "Assets/Photos";
    bool breakAfterShot = true;
    engine::KeyCode keyCode = engine::KeyCode::S;
    // Only PNG is written; a JPEG request is saved as PNG with a warning.
    Format format = Format::PNG;

    void Update() override;

private:
    int shots_ = 0;
};

ENGINE_ENUM(Photographer::Format, PNG, JPEG)
