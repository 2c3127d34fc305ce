/*
 * Saves the tuning component on the same object to a JSON text file and loads JSON from a text
 * asset back into it. Export builds the file name from the application version and the current
 * time; import hands the asset's text to the record and logs the problems it returns. Both do
 * nothing when the object has no tuning component.
 */
#include "template/data/RemoteParameterImporterExporter.h"

#include <fmt/format.h>

#include <ctime>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/data/Reflect.h"
#include "template/data/RemoteParameters.h"

namespace TamselTemplate::Data {

std::string RemoteParameterImporterExporter::FormatTime(std::chrono::system_clock::time_point now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) %
                    std::chrono::seconds(1);
    long msValue = static_cast<long>(ms.count());
    // A time before the epoch leaves a negative remainder: -250 becomes 750, which keeps the field
    // at three digits.
    if (msValue < 0) msValue += 1000;
    // tm_mon counts from 0 and tm_year from 1900, hence the offsets.
    return fmt::format("{:02}:{:02}:{:02}:{:03}", local.tm_mday, local.tm_mon + 1,
                       local.tm_year + 1900, msValue);
}

std::string RemoteParameterImporterExporter::ExportPath(const std::string& version,
                                                        const std::string& formattedTime) {
    return "Assets/RemoteParameters/remote_parameter_v" + version + "_" + formattedTime + ".txt";
}

void RemoteParameterImporterExporter::ExportParameters() {
    ExportParametersAt(std::chrono::system_clock::now());  // wall clock: a file name, not play
}

void RemoteParameterImporterExporter::ExportParametersAt(
    std::chrono::system_clock::time_point now) {
    auto* params = GetComponent<RemoteParameters>();
    if (params == nullptr) return;
    const std::string json = params->ToJson();
    const std::string path = ExportPath(engine::Application::version(), FormatTime(now));
    // Opening creates a missing file but not a missing folder. The name holds no hour, minute or
    // second, so two exports on one day can share it when their milliseconds match; the second
    // text is then added after the first.
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << json;
    // Closing flushes the buffer, so the check below also catches a write that fails only at that
    // point, as well as a failed open.
    out.close();
    if (!out) {
        // Not reported as exported when nothing reached the disk.
        engine::Log::Error("Remote parameters could not be exported to " + path +
                           " (is there an Assets/RemoteParameters folder?)");
        return;
    }
    engine::Log::Info("Remote parameters are exported to " + path);
}

void RemoteParameterImporterExporter::ImportParameters() {
    auto* params = GetComponent<RemoteParameters>();
    // An asset with neither text nor path counts as not set and is skipped silently. One with a
    // path but no text goes on, so the failure is logged with that path.
    if (params == nullptr || (dataToImport.text.empty() && dataToImport.path.empty())) return;
    std::string error;
    if (!params->FromJson(dataToImport.text, &error)) {
        const std::string source =
            dataToImport.path.empty() ? "the inline text" : dataToImport.path;
        engine::Log::Error("Remote parameters could not be imported from " + source + ": " + error);
    }
}

void RemoteParameterImporterExporter::Reflect(
    engine::Reflector<RemoteParameterImporterExporter>& r) {
    r.Field("dataToImport", &RemoteParameterImporterExporter::dataToImport);
    r.Method("ExportParameters", &RemoteParameterImporterExporter::ExportParameters);
    r.Method("ImportParameters", &RemoteParameterImporterExporter::ImportParameters);
}

}  // namespace TamselTemplate::Data

ENGINE_REFLECT(TamselTemplate::Data::RemoteParameterImporterExporter)
