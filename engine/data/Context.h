#pragma once
// What field readers and writers need besides the value: where they are in the file (for
// messages), how ids resolve to objects, where assets come from, and how references are
// re-pointed when a hierarchy is copied.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/data/Json.h"

namespace engine {

class SceneObject;
class TemplateAsset;

// One problem found in a data file. pointer is the JSON pointer of the value at fault.
struct DataError {
    std::string file;
    std::string pointer;
    int line = 0;  // 0 when unknown
    int column = 0;
    std::string message;
    // "file:line:column: message" (or "file: message" when no position is known).
    std::string ToString() const;
};

// Logs each error as an error line, in order.
void LogDataErrors(const std::vector<DataError>& errors);

// Appends key to a JSON pointer as one reference token ("~" -> "~0", "/" -> "~1").
void AppendPointerToken(std::string& pointer, std::string_view key);

// Loads assets named by path relative to the data folder; implemented by the asset database.
// A file that cannot be read for another reason than being missing (a path that leaves the data
// folder, a pipe, a file past the size limit) adds an error; one whose file is empty belongs where
// the path is named.
class AssetSource {
public:
    virtual ~AssetSource() = default;
    // The parsed file; null when it is missing (no error added) or bad (errors added).
    virtual const Json* LoadJson(const std::string& path, std::vector<DataError>& errors) = 0;
    // False when the file is missing (no error added) or cannot be read (errors added).
    virtual bool LoadText(const std::string& path, std::string& out,
                          std::vector<DataError>& errors) = 0;
    // The compiled template; null after adding errors (a missing file is reported in the file).
    // depth is the nesting level of the object that instantiates it: one limit holds for objects
    // and templates across files.
    virtual std::shared_ptr<const TemplateAsset> LoadTemplate(const std::string& path,
                                                              std::vector<DataError>& errors,
                                                              int depth = 0) = 0;
    // Compiles an inline template found inside file at pointer.
    virtual std::shared_ptr<const TemplateAsset> InlineTemplate(const Json& node,
                                                                const std::string& file,
                                                                const std::string& pointer,
                                                                std::vector<DataError>& errors,
                                                                int depth = 0) = 0;
};

// State of one read of JSON values into fields.
class ReadContext {
public:
    // File the values come from (for messages).
    std::string file;
    // Files: unknown keys are errors. JSON text of fields: unknown keys are ignored.
    bool strict = true;
    // Files hold finite numbers only; the JSON text of fields also carries "Infinity", "-Infinity"
    // and "NaN", so that every float value round-trips.
    bool finiteOnly = true;
    // Resolves "ref" ids; null means only "@index:generation" handles are understood.
    std::function<SceneObject*(std::string_view id)> resolve;
    AssetSource* assets = nullptr;
    std::vector<DataError> errors;

    bool ok() const { return errors.empty(); }
    // Records "message" at the current location.
    void Error(std::string message);
    std::string Pointer() const;

    // Scoped step into a key or an index, for messages.
    class Step {
    public:
        Step(ReadContext& c, std::string_view key) : c_(c) { c_.path_.push_back({key, 0, false}); }
        Step(ReadContext& c, size_t index) : c_(c) { c_.path_.push_back({{}, index, true}); }
        ~Step() { c_.path_.pop_back(); }
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        ReadContext& c_;
    };
    // Pointer prefix of the values read (the location of the component or record in the file).
    std::string base;

    // Finds the object named by a reference value ({"ref": id}, {"ref": "id/child/path"} for a
    // descendant, or null); false after an error.
    bool ReadRef(const Json& v, SceneObject*& out);

private:
    struct Token {
        std::string_view key;
        size_t index;
        bool isIndex;
    };
    std::vector<Token> path_;
};

// Moves errors about another file into c and reports those about the naming itself at c's
// current location; true when one concerned another file.
bool TakeAssetErrors(std::vector<DataError>& errors, ReadContext& c);

// State of one write of fields to JSON values.
class WriteContext {
public:
    // The id written for a referenced object; null writes "@index:generation" handles.
    std::function<std::string(const SceneObject&)> idOf;
    // Vectors as {"x": .., "y": .., "z": ..} objects instead of arrays (both are read back).
    bool vectorsAsObjects = false;
    Json WriteRef(const SceneObject* target) const;
};

// Maps the objects and components of a copied hierarchy to their copies.
class Remapper {
public:
    void Add(const Object& from, Object& to) { map_[Key(from.handle())] = &to; }
    // The copy of o, or o itself when it lies outside the copied hierarchy.
    Object* Map(Object* o) const {
        if (o == nullptr) return nullptr;
        auto it = map_.find(Key(o->handle()));
        return it == map_.end() ? o : it->second;
    }
    template <class T>
    void Apply(Ref<T>& r) const {
        if (T* t = r.Get()) r = Ref<T>(static_cast<T*>(Map(t)));
    }

private:
    static uint64_t Key(Handle h) { return (uint64_t(h.index) << 32) | h.generation; }
    std::unordered_map<uint64_t, Object*> map_;
};

}  // namespace engine
