/*
 * Checks the tuning record's JSON form and the component that exports it to a text file and
 * imports it again. The first tests work on the text alone: field order, exact round trip, partial
 * input and refused input. The export tests write real files, so their fixture moves the process
 * into a temporary folder first. Export and import both act on the record that sits on the same
 * scene object as the exporter.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "template/data/RemoteParameterImporterExporter.h"
#include "tests/template/FlowWorld.h"

namespace {

using flowtest::FlowWorld;
using TamselTemplate::Data::RemoteParameterImporterExporter;
using TamselTemplate::Data::RemoteParameters;

TEST(RemoteParameters, JsonKeepsTheFieldOrderAndRoundTrips) {
    FlowWorld w;
    auto& p = w.Params();
    const std::string defaults = p.ToJson();
    // rfind with position 0 can only match at the very start, so this is a prefix test that pins
    // the order of the first fields.
    EXPECT_EQ(
        defaults.rfind("{\"isDebugModev3\":false,\"repeat_level_start\":-1,\"sensitivity\":", 0),
        0u);
    EXPECT_NE(defaults.find("\"coinRejectedForce\":{\"x\":2.0,\"y\":15.0,\"z\":0.0}"),
              std::string::npos);
    EXPECT_EQ(defaults.find(' '), std::string::npos);  // compact

    p.sensitivity = 0.1f;
    p.repeat_level_start = 3;
    p.coinRejectedForce = {1.5f, -2.25f, 0.3f};
    p.levelEndHaptic = false;
    p.timeBetweenHaptics = 0.4f;
    const std::string changed = p.ToJson();
    RemoteParameters q;  // a loose record, outside the scene
    ASSERT_TRUE(q.FromJson(changed));
    // Comparing the whole text covers every exported field, not just the ones changed above.
    EXPECT_EQ(q.ToJson(), changed);
    EXPECT_EQ(q.sensitivity, 0.1f);
    EXPECT_EQ(q.coinRejectedForce, engine::Vec3(1.5f, -2.25f, 0.3f));
}

TEST(RemoteParameters, PartialImportAndBadInput) {
    FlowWorld w;
    auto& p = w.Params();
    const std::string before = p.ToJson();
    // Unknown fields are skipped and fields that are absent keep their values.
    ASSERT_TRUE(p.FromJson(R"({"sensitivity": 1.25, "noSuchField": 3})"));
    EXPECT_EQ(p.sensitivity, 1.25f);
    // Back to the default, so that the record equals the text in before, which the refused inputs
    // below are compared with.
    p.sensitivity = 0.8f;
    EXPECT_EQ(p.ToJson(), before);

    struct Bad {
        const char* text;
        const char* error;
    };
    // Besides wrong types, these cover numbers that do not fit: 1e12 is beyond a 32-bit integer,
    // and 1e39 is beyond the largest float, about 3.4e38.
    for (const Bad& b :
         {Bad{"{not json", "tuning text is not a JSON object"},
          Bad{"[1, 2]", "tuning text is not a JSON object"},
          Bad{R"({"repeat_level_start": "two"})", "\"repeat_level_start\" should be an integer"},
          Bad{R"({"repeat_level_start": 1e12})", "\"repeat_level_start\" should be an integer"},
          Bad{R"({"sensitivity": 1e39})", "\"sensitivity\" should be a number"},
          Bad{R"({"coinRejectedForce": {"y": -1e39}})",
              "\"coinRejectedForce\" should be an object with numbers x, y, z"},
          Bad{R"({"coinRejectedForce": {"x": true}})",
              "\"coinRejectedForce\" should be an object with numbers x, y, z"}}) {
        std::string error;
        EXPECT_FALSE(p.FromJson(b.text, &error)) << b.text;
        EXPECT_EQ(error, b.error) << b.text;
        EXPECT_EQ(p.ToJson(), before) << b.text;
    }
}

// The exporter writes to a path relative to the working directory, so each test runs in a folder
// of its own, named after the process id to keep parallel runs apart.
class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        dir_ =
            std::filesystem::temp_directory_path() / ("flow_export_" + std::to_string(::getpid()));
        // Exports append, so a file left over from an earlier run would spoil the content check.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        // Leave the folder before deleting it, or the process would be left in a directory that no
        // longer exists.
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    // Gives an empty string when the file cannot be opened.
    static std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path old_, dir_;
};

TEST_F(ExportTest, FileNameAppendAndImportBack) {
    FlowWorld w;
    auto& obj = w.Object("Tuning");
    auto& p = obj.AddComponent<RemoteParameters>();
    auto& io = obj.AddComponent<RemoteParameterImporterExporter>();

    // 5 March 2024, millisecond 42, local time.
    std::tm t{};
    // tm counts months from 0 and years from 1900, so 2 is March and 124 is 2024. An isdst of -1
    // lets mktime work out daylight saving itself.
    t.tm_mday = 5;
    t.tm_mon = 2;
    t.tm_year = 124;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    // tm holds whole seconds only, so the milliseconds are added afterwards. They are printed with
    // three digits, 42 as 042.
    auto when =
        std::chrono::system_clock::from_time_t(std::mktime(&t)) + std::chrono::milliseconds(42);
    EXPECT_EQ(RemoteParameterImporterExporter::FormatTime(when), "05:03:2024:042");
    const std::string path = "Assets/RemoteParameters/remote_parameter_v1.0_05:03:2024:042.txt";

    // No folder: reported, not claimed as done.
    io.ExportParametersAt(when);
    EXPECT_FALSE(
        w.log.Contains(engine::LogLevel::Info, "Remote parameters are exported to " + path));
    EXPECT_EQ(w.Errors().size(), 1u);

    std::filesystem::create_directories("Assets/RemoteParameters");
    p.playerMoveSpeedv2 = 9.5f;
    io.ExportParametersAt(when);
    // The same moment gives the same file name, so the second export lands in the first one's
    // file.
    io.ExportParametersAt(when);
    EXPECT_TRUE(
        w.log.Contains(engine::LogLevel::Info, "Remote parameters are exported to " + path));
    const std::string json = p.ToJson();
    EXPECT_EQ(Read(path), json + json);  // two objects back to back

    // Moved away from the exported 9.5 so that the import has something visible to restore.
    p.playerMoveSpeedv2 = 7.0f;
    io.dataToImport.text = json;
    io.ImportParameters();
    EXPECT_EQ(p.playerMoveSpeedv2, 9.5f);

    io.dataToImport.text = "{\"playerMoveSpeedv2\": []}";
    io.dataToImport.path = "tuning/bad.json";
    io.ImportParameters();
    EXPECT_EQ(w.Errors().back(),
              "Remote parameters could not be imported from tuning/bad.json: "
              "\"playerMoveSpeedv2\" should be a number");
    EXPECT_EQ(p.playerMoveSpeedv2, 9.5f);
}

TEST_F(ExportTest, WithoutARecordBesideItNothingHappens) {
    FlowWorld w;
    auto& io = w.Object("Lonely").AddComponent<RemoteParameterImporterExporter>();
    // The folder exists, so it stays empty because there is no record to export and not because a
    // write failed.
    std::filesystem::create_directories("Assets/RemoteParameters");
    io.dataToImport.text = "{}";
    io.ExportParameters();
    io.ImportParameters();
    EXPECT_TRUE(std::filesystem::is_empty("Assets/RemoteParameters"));
    EXPECT_TRUE(w.log.entries().empty());
}

}  // namespace
