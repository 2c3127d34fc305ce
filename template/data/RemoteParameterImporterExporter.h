#pragma once
// Developer tool beside the tuning record: saves it as JSON text and loads it back.
#include <chrono>
#include <string>

#include "engine/core/Component.h"
#include "engine/data/ReflectFwd.h"
#include "engine/data/TextAsset.h"

namespace TamselTemplate::Data {

class RemoteParameterImporterExporter : public engine::Component {
public:
    static void Reflect(engine::Reflector<RemoteParameterImporterExporter>& r);
    engine::TextAsset dataToImport;

    // Appends the record to "Assets/RemoteParameters/remote_parameter_v<version>_<time>.txt"
    // under the working directory.
    void ExportParameters();
    void ExportParametersAt(std::chrono::system_clock::time_point now);
    void ImportParameters();

    // "dd:MM:yyyy:fff" of the local time.
    static std::string FormatTime(std::chrono::system_clock::time_point now);
    static std::string ExportPath(const std::string& version, const std::string& formattedTime);
};

}  // namespace TamselTemplate::Data
