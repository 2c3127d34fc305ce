/*
 * Keeps track of where a read stands in a file and translates object references to and from JSON.
 * Error combines the base pointer with the current stack of steps, so readers pass only a message.
 * WriteRef without idOf writes the "@index:generation" form that ReadRef parses back.
 */
#include "engine/data/Context.h"

#include <fmt/format.h>

#include <charconv>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace engine {

std::string DataError::ToString() const {
    if (line > 0)
        return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
    if (!pointer.empty()) return file + ": " + pointer + ": " + message;
    return file + ": " + message;
}

void LogDataErrors(const std::vector<DataError>& errors) {
    for (const DataError& e : errors) Log::Error(e.ToString());
}

// Escapes in a single pass, so the "~" of an inserted "~1" is not escaped again: key "a/b~c" is
// appended as "/a~1b~0c".
void AppendPointerToken(std::string& out, std::string_view key) {
    out += '/';
    for (char ch : key) {
        if (ch == '~') {
            out += "~0";
        } else if (ch == '/') {
            out += "~1";
        } else {
            out += ch;
        }
    }
}

// With base "/objects/2" and steps "points" and index 1 this gives "/objects/2/points/1". Key
// tokens are views, so the text given to a Step must outlive it.
std::string ReadContext::Pointer() const {
    std::string p = base;
    for (const Token& t : path_) {
        if (t.isIndex) {
            p += '/';
            p += std::to_string(t.index);
        } else {
            AppendPointerToken(p, t.key);
        }
    }
    return p;
}

void ReadContext::Error(std::string message) {
    DataError e;
    e.file = file;
    e.pointer = Pointer();
    e.message = std::move(message);
    errors.push_back(std::move(e));
}

bool TakeAssetErrors(std::vector<DataError>& errors, ReadContext& c) {
    bool elsewhere = false;
    for (auto& e : errors) {
        if (e.file.empty()) {
            c.Error(std::move(e.message));
            continue;
        }
        // Must be compared before the move below, which empties e.file. An error elsewhere in c's
        // own file is passed on but does not count.
        elsewhere = elsewhere || e.file != c.file;
        c.errors.push_back(std::move(e));
    }
    return elsewhere;
}

// out is null after every failure, and also after success with a JSON null, so callers need the
// return value to tell the two apart.
bool ReadContext::ReadRef(const Json& v, SceneObject*& out) {
    out = nullptr;
    if (v.is_null()) return true;
    if (!v.is_object() || v.size() != 1 || !v.contains("ref") || !v["ref"].is_string()) {
        Error("expected a reference {\"ref\": \"<id>\"} or null");
        return false;
    }
    const std::string& id = v["ref"].get_ref<const std::string&>();
    if (!id.empty() && id[0] == '@') {
        // "@index:generation": a live object of this engine, as written by ToJson.
        Handle h;
        size_t colon = id.find(':');
        const char* b = id.data() + 1;
        const char* m = id.data() + (colon == std::string::npos ? id.size() : colon);
        const char* e = id.data() + id.size();
        auto whole = [](const char* from, const char* to, uint32_t& n) {
            auto r = std::from_chars(from, to, n);
            return r.ec == std::errc{} && r.ptr == to;
        };
        // For "@12:3" the two ranges are "12" and "3". Each must be consumed whole and fit 32
        // bits, so "@12x:3" fails. The colon test comes first because m + 1 would pass the end
        // without one.
        if (colon != std::string::npos && whole(b, m, h.index) && whole(m + 1, e, h.generation)) {
            // A live handle of something other than a SceneObject casts to null and is reported
            // like a dead one.
            out = dynamic_cast<SceneObject*>(detail::Resolve(h));
            if (out != nullptr) return true;
        }
        Error("reference '" + id + "' names no live object");
        return false;
    }
    // "id/child/path" names a descendant of the object with that id: an object inside a nested
    // template, whose own ids are private to its file.
    const size_t slash = id.find('/');
    // "door/panel/lock" gives head "door" and the path "panel/lock" for Find; without a slash the
    // head is the whole id.
    const std::string_view head = std::string_view(id).substr(0, slash);
    if (resolve) out = resolve(head);
    if (out == nullptr) {
        Error("dangling reference: no object with id '" + std::string(head) + "'");
        return false;
    }
    if (slash != std::string::npos) {
        Transform* found = out->transform().Find(std::string_view(id).substr(slash + 1));
        if (found == nullptr) {
            Error("dangling reference: object '" + std::string(head) + "' has no descendant '" +
                  id.substr(slash + 1) + "'");
            out = nullptr;
            return false;
        }
        out = &found->sceneObject();
    }
    return true;
}

Json WriteContext::WriteRef(const SceneObject* target) const {
    if (target == nullptr) return nullptr;
    Json j = Json::object();
    if (idOf) {
        j["ref"] = idOf(*target);
    } else {
        Handle h = target->handle();
        j["ref"] = fmt::format("@{}:{}", h.index, h.generation);
    }
    return j;
}

}  // namespace engine
