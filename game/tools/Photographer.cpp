/*
 * Saves the last drawn frame as a numbered PNG when a key is pressed in the editor, and can then
 * stop game time. A failed read or write logs an error and returns before time is touched.
 */
#include "game/tools/Photographer.h"

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/data/Reflect.h"
#include "engine/render/RenderWorld.h"

void Photographer::Update() {
    if (!engine::Application::isEditor() || !engine::Input::GetKeyDown(keyCode)) return;
    engine::RgbaImage frame;
    if (!engine().GetService<engine::RenderWorld>().ReadFrame(frame)) {
        engine::Log::Error("Photographer: no frame was drawn to save");
        return;
    }
    if (format == Format::JPEG)
        engine::Log::Warning("Photographer: JPEG is not written; saving PNG");
    std::error_code ec;
    std::filesystem::create_directories(folderPath, ec);
    std::string path;
    // The counter starts at 0 with each new component, so the loop steps over files already there:
    // with photo_0 and photo_1 present the next is photo_2.
    do path = folderPath + "/photo_" + std::to_string(shots_++) + ".png";
    while (std::filesystem::exists(path, ec));
    std::string error;
    if (!engine::WritePng(path, frame, &error)) {
        engine::Log::Error("Photographer: " + error);
        return;
    }
    engine::Log::Info("Photographer: " + path);
    if (breakAfterShot) engine::Time::SetTimeScale(0.0f);
}

void Photographer::Reflect(engine::Reflector<Photographer>& r) {
    using C = Photographer;
    r.Field("folderPath", &C::folderPath);
    r.Field("breakAfterShot", &C::breakAfterShot);
    r.Field("keyCode", &C::keyCode);
    r.Field("format", &C::format);
}

ENGINE_REFLECT(Photographer)
