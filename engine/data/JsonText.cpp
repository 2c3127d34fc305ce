/*
 * Parses data files and finds positions in their text. ParseDoc tries simdjson first and copies
 * its tree into Json; when that fails, nlohmann parses the same text and supplies either the
 * document or the error. Parsed values carry no positions, so LocatePointer later scans the raw
 * text again with a Scanner to find where a JSON pointer leads. Locate joins the two for errors
 * that have only a pointer, and LineColumn turns the byte offset into numbers for people.
 */
#include "engine/data/JsonText.h"

#include <simdjson.h>

namespace engine {

namespace {

// The reader's tree as the Json the field readers take. Repeated keys keep the last value, as
// nlohmann's own parse does.
Json ToJson(simdjson::dom::element e) {
    using Type = simdjson::dom::element_type;
    // The switch has settled the type before each value_unsafe call, which does no check of its
    // own. The recursion is bounded by simdjson's nesting limit.
    switch (e.type()) {
        case Type::OBJECT: {
            Json out = Json::object();
            auto& members = out.get_ref<Json::object_t&>();
            simdjson::dom::object object = e.get_object().value_unsafe();
            members.reserve(object.size());
            for (auto [key, value] : object) {
                Json v = ToJson(value);
                // When the key exists, emplace adds nothing and leaves v unmoved, so v can still
                // be assigned. {"a":1,"b":2,"a":3} becomes a = 3, b = 2, with a in its first
                // place.
                auto [at, added] = members.emplace(std::string(key), std::move(v));
                if (!added) at->second = std::move(v);
            }
            return out;
        }
        case Type::ARRAY: {
            Json out = Json::array();
            auto& items = out.get_ref<Json::array_t&>();
            simdjson::dom::array array = e.get_array().value_unsafe();
            items.reserve(array.size());
            for (simdjson::dom::element item : array) items.push_back(ToJson(item));
            return out;
        }
        case Type::STRING:
            return Json(std::string(e.get_string().value_unsafe()));
        // simdjson reports an integer as INT64 whenever it fits and as UINT64 only above that
        // range. Json's is_number_integer accepts both.
        case Type::INT64:
            return Json(e.get_int64().value_unsafe());
        case Type::UINT64:
            return Json(e.get_uint64().value_unsafe());
        case Type::DOUBLE:
            return Json(e.get_double().value_unsafe());
        case Type::BOOL:
            return Json(e.get_bool().value_unsafe());
        case Type::NULL_VALUE:
            break;
    }
    return Json(nullptr);
}

}  // namespace

std::shared_ptr<const FileDoc> ParseDoc(std::string path, std::string text,
                                        std::vector<DataError>& errors) {
    auto doc = std::make_shared<FileDoc>();
    doc->path = std::move(path);
    doc->text = std::move(text);
    // simdjson reads a file several times faster than nlohmann, which is half of a cold scene
    // load. What it refuses nlohmann reads again: for the line and column of the error, and for
    // the little it takes that simdjson does not (integers past 64 bits, nesting past 1,024).
    thread_local simdjson::dom::parser parser;
    // The element points into the parser's own buffers, which the next parse on this thread
    // overwrites. ToJson copies everything out before that can happen.
    simdjson::dom::element root;
    if (parser.parse(doc->text).get(root) == simdjson::SUCCESS) {
        doc->root = ToJson(root);
        return doc;
    }
    try {
        doc->root = Json::parse(doc->text);
    } catch (const Json::parse_error& e) {
        DataError err;
        err.file = doc->path;
        // The byte in the exception counts from 1, and 0 means no position: byte 3 becomes offset
        // 2, which is column 3 on the first line. An error at the end of the input can point past
        // the text, hence the clamp below.
        size_t at = e.byte == 0 ? 0 : e.byte - 1;
        LineColumn(doc->text, std::min(at, doc->text.size()), err.line, err.column);
        // nlohmann's text reads "[json.exception.parse_error.101] parse error at line 1, column 3:
        // syntax error while parsing value - invalid literal; last read: 'x'"; keep what follows.
        std::string what = e.what();
        size_t syntax = what.find("syntax error");
        err.message =
            "malformed JSON: " + (syntax == std::string::npos ? what : what.substr(syntax));
        errors.push_back(std::move(err));
        return nullptr;
    } catch (const Json::out_of_range& e) {
        // A number too large for a double ("number overflow parsing '1e999'"): the exception
        // has no position, the literal it names is found in the text.
        std::string what = e.what();
        // From the first quote to the last: "parsing '1e999'" yields 1e999. The error points at
        // the first place this literal occurs in the text and stays at 1:1 when there is none.
        size_t open = what.find('\'');
        size_t close = what.rfind('\'');
        std::string literal = open != std::string::npos && close > open
                                  ? what.substr(open + 1, close - open - 1)
                                  : "";
        DataError err{doc->path, "", 1, 1, "number " + literal + " is out of the double range"};
        if (size_t at = literal.empty() ? std::string::npos : doc->text.find(literal);
            at != std::string::npos)
            LineColumn(doc->text, at, err.line, err.column);
        if (literal.empty()) err.message = std::string("malformed JSON: ") + e.what();
        errors.push_back(std::move(err));
        return nullptr;
    } catch (const std::exception& e) {
        errors.push_back(
            DataError{doc->path, "", 1, 1, std::string("malformed JSON: ") + e.what()});
        return nullptr;
    }
    return doc;
}

void LineColumn(std::string_view text, size_t offset, int& line, int& column) {
    line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    column = static_cast<int>(offset - lineStart) + 1;
}

namespace {

// A cursor over JSON text that builds no values. Each method starts at i and moves it forward;
// after a false return i may stand anywhere, so callers give up at once.
struct Scanner {
    std::string_view s;
    size_t i = 0;

    void Ws() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    }
    // Reads a string token; out gets it undecoded except for \" and \\ (enough to match keys).
    bool String(std::string* out) {
        if (i >= s.size() || s[i] != '"') return false;
        ++i;
        while (i < s.size() && s[i] != '"') {
            // An escape is consumed as a pair, so an escaped quote does not end the string.
            if (s[i] == '\\' && i + 1 < s.size()) {
                char esc = s[i + 1];
                if (out) {
                    if (esc == '"' || esc == '\\' || esc == '/') {
                        *out += esc;
                    } else {
                        *out += '\\';
                        *out += esc;
                    }
                }
                i += 2;
                continue;
            }
            if (out) *out += s[i];
            ++i;
        }
        if (i >= s.size()) return false;
        ++i;
        return true;
    }
    // Skips one value, nesting without recursion.
    bool Skip() {
        Ws();
        // Both bracket kinds share one count. From [1, {"a": 2}], 3 the depth runs 1, 2, 1, 0 and
        // the cursor stops right after the closing ]. Strings go through String, so brackets
        // inside them are not counted.
        int depth = 0;
        do {
            Ws();
            if (i >= s.size()) return false;
            char ch = s[i];
            if (ch == '"') {
                if (!String(nullptr)) return false;
            } else if (ch == '{' || ch == '[') {
                ++depth;
                ++i;
            } else if (ch == '}' || ch == ']') {
                --depth;
                ++i;
            } else if (ch == ',' || ch == ':') {
                // A comma outside any bracket belongs to the caller and is left unread.
                if (depth == 0) return true;
                ++i;
            } else {
                while (i < s.size() && s[i] != ',' && s[i] != '}' && s[i] != ']' && s[i] != ' ' &&
                       s[i] != '\n' && s[i] != '\r' && s[i] != '\t')
                    ++i;
            }
        } while (depth > 0);
        return true;
    }
};

// Decodes one pointer token: ~1 is a slash and ~0 a tilde. A single pass keeps the decoded tilde
// from being read again, so ~01 gives ~1 and not a slash.
std::string Unescape(std::string_view token) {
    std::string out;
    for (size_t k = 0; k < token.size(); ++k) {
        if (token[k] == '~' && k + 1 < token.size()) {
            out += token[k + 1] == '1' ? '/' : '~';
            ++k;
        } else {
            out += token[k];
        }
    }
    return out;
}

}  // namespace

// Each turn of the loop takes one token off the pointer and moves the cursor to the start of the
// value it names. An empty pointer means the root value. The offset is written only on success.
bool LocatePointer(std::string_view text, std::string_view pointer, size_t& offset) {
    Scanner sc{text};
    sc.Ws();
    while (!pointer.empty()) {
        if (pointer[0] != '/') return false;
        pointer.remove_prefix(1);
        size_t slash = pointer.find('/');
        // Split at the slash first and decoded afterwards, so a slash written as ~1 stays inside
        // its token.
        std::string token = Unescape(pointer.substr(0, slash));
        pointer = slash == std::string_view::npos ? std::string_view{} : pointer.substr(slash);
        sc.Ws();
        if (sc.i >= text.size()) return false;
        if (text[sc.i] == '{') {
            ++sc.i;
            bool found = false;
            while (!found) {
                sc.Ws();
                std::string key;
                if (!sc.String(&key)) return false;
                sc.Ws();
                if (sc.i >= text.size() || text[sc.i] != ':') return false;
                ++sc.i;
                sc.Ws();
                if (key == token) {
                    found = true;
                    break;
                }
                if (!sc.Skip()) return false;
                sc.Ws();
                // With no comma after the value, the object has ended without the key.
                if (sc.i >= text.size() || text[sc.i] != ',') return false;
                ++sc.i;
            }
        } else if (text[sc.i] == '[') {
            ++sc.i;
            size_t index = 0;
            for (char ch : token) {
                if (ch < '0' || ch > '9') return false;
                index = index * 10 + size_t(ch - '0');
            }
            // Elements have no index in the text, so those before the wanted one are skipped:
            // token 2 passes two values and two commas. Running out of commas means the array is
            // too short.
            for (size_t k = 0; k < index; ++k) {
                if (!sc.Skip()) return false;
                sc.Ws();
                if (sc.i >= text.size() || text[sc.i] != ',') return false;
                ++sc.i;
            }
            sc.Ws();
        } else {
            return false;
        }
    }
    sc.Ws();
    offset = sc.i;
    return true;
}

void Locate(const FileDoc& doc, std::vector<DataError>& errors, size_t from) {
    for (size_t k = from; k < errors.size(); ++k) {
        DataError& e = errors[k];
        // Errors from other files are left alone, since their pointers mean nothing in this text.
        // An error that cannot be located keeps its line as it was.
        if (e.line > 0 || e.file != doc.path) continue;
        size_t offset = 0;
        if (LocatePointer(doc.text, e.pointer, offset))
            LineColumn(doc.text, offset, e.line, e.column);
    }
}

}  // namespace engine
