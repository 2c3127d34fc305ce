/*
 * Turns a Replay into text and back. WriteReplay emits the header lines in a fixed order, then the
 * store, the inputs and the end line. ReadReplay walks the same order with one LineReader, which
 * hands out the words of the current line as views into the caller's text. The reading helpers
 * return false at the first failure, and the message travels in the caller's error string. The two
 * directions have to change together: what Number, Quoted and WriteInput produce is what Integer,
 * Real, String and ReadInput accept.
 */
#include "engine/input/Replay.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

#include "engine/data/FieldTraits.h"

namespace engine {

namespace {

// Joins several lambdas into one visitor: the using-declaration puts their call operators in one
// overload set, from which std::visit picks by the type held.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Lets Overloaded{...} deduce its bases from the lambdas, whose types cannot be written out.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Appends v in a form that ignores the locale. A floating-point value gets the shortest digits
// that parse back to it in the same type, so it must be read into the type it was written from;
// 2.0f gives a bare 2.
template <class T>
void Number(std::string& out, T v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating null, so its end pointer gives the length; on an error
    // nothing is appended.
    out.append(buf, ec == std::errc() ? end : buf);
}

// Keeps s on a single line: LineReader splits the text at newlines before it looks at quotes, so a
// raw newline in a string would cut the item in two.
void Quoted(std::string& out, std::string_view s) {
    out += '"';
    for (const char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                // Where char is signed, bytes from 0x80 up are negative and would pass as below
                // 0x20 without the cast. With it, UTF-8 text goes through unchanged, while byte
                // 0x01 becomes \x01.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                    out += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

const char* TouchKindName(TouchEvent::Kind k) {
    switch (k) {
        case TouchEvent::Kind::Down:
            return "down";
        case TouchEvent::Kind::Move:
            return "move";
        case TouchEvent::Kind::Up:
            return "up";
    }
    return "down";
}

void WriteInput(std::string& out, const RecordedInput& in) {
    out += "input ";
    Number(out, in.frame);
    // The visitor must handle every alternative, so an input type added to the variant without a
    // lambda here does not compile.
    std::visit(
        Overloaded{[&](const TouchEvent& t) {
                       out += " touch ";
                       out += TouchKindName(t.kind);
                       out += ' ';
                       Number(out, t.id);
                       out += ' ';
                       Number(out, t.position.x);
                       out += ' ';
                       Number(out, t.position.y);
                   },
                   [&](const KeyChange& k) {
                       // ReadKey looks this name up among the enum's entries, so renaming a key
                       // makes older recordings of it unreadable.
                       out += " key " + EnumName(k.key) + (k.pressed ? " down" : " up");
                   },
                   [&](const PointerMove& p) {
                       out += " pointer ";
                       Number(out, p.position.x);
                       out += ' ';
                       Number(out, p.position.y);
                   },
                   [&](const FocusChange& f) { out += f.focused ? " focus on" : " focus off"; },
                   [&](const ScreenChange& s) {
                       out += " screen ";
                       Number(out, s.width);
                       out += ' ';
                       Number(out, s.height);
                   }},
        in.input);
    out += '\n';
}

// Reads one line's words; every method returns false after setting the error.
class LineReader {
public:
    // Both arguments must outlive the reader, which keeps a view of the text and a reference to
    // the error string.
    LineReader(std::string_view text, std::string& error) : rest_(text), error_(error) {}

    // The next line; false at the end of the text.
    bool Next() {
        if (rest_.empty()) return false;
        // Only '\n' ends a line. A '\r' before it stays in the last word, so text with CRLF line
        // ends already fails at the format version.
        const size_t nl = rest_.find('\n');
        line_ = rest_.substr(0, nl);
        // A last line without a newline takes all that is left. The npos case is apart because
        // npos + 1 wraps to 0, which would remove nothing and read the same line forever.
        rest_.remove_prefix(nl == std::string_view::npos ? rest_.size() : nl + 1);
        ++number_;
        // line_ shrinks as words are taken; whole_ keeps the full line for Fail to quote.
        whole_ = line_;
        return true;
    }
    bool AtEnd() const { return rest_.empty(); }
    int number() const { return number_; }
    // The first word of the line, without taking it.
    std::string_view Peek() const { return line_.substr(0, line_.find(' ')); }
    // Succeeds only when the line is used up, so extra words after a complete item are an error.
    bool Done() {
        if (line_.empty()) return true;
        return Fail(fmt::format("unexpected '{}' at its end", line_));
    }

    // Takes the word and the one space after it. In "a  b" the first call takes "a" and leaves "
    // b"; the next finds a space at position 0, gets an empty word and fails.
    bool Word(std::string_view& out) {
        if (line_.empty()) return Fail("it ends too early");
        const size_t sp = line_.find(' ');
        out = line_.substr(0, sp);
        line_.remove_prefix(sp == std::string_view::npos ? line_.size() : sp + 1);
        if (out.empty()) return Fail("two spaces in a row");
        return true;
    }
    bool Expect(std::string_view word) {
        std::string_view w;
        if (line_.substr(0, line_.find(' ')) != word)
            return Fail(fmt::format("expected '{}'", word));
        return Word(w);
    }
    // Accepts a word only if the whole of it is a number from lo to hi, both included. With "12x"
    // from_chars stops before the end, and a number too large for T sets ec; both fail.
    template <class T>
    bool Integer(T& out, T lo, T hi, std::string_view what) {
        std::string_view w;
        if (!Word(w)) return false;
        const char* end = w.data() + w.size();
        auto [ptr, ec] = std::from_chars(w.data(), end, out);
        if (ec != std::errc() || ptr != end || out < lo || out > hi)
            return Fail(fmt::format("expected {}, got '{}'", what, w));
        return true;
    }
    // Works like Integer for floating point. from_chars also reads inf and nan, which finite
    // refuses: positions and the frame step ask for that, store values do not.
    template <class T>
    bool Real(T& out, bool finite, std::string_view what) {
        std::string_view w;
        if (!Word(w)) return false;
        const char* end = w.data() + w.size();
        auto [ptr, ec] = std::from_chars(w.data(), end, out);
        if (ec != std::errc() || ptr != end || (finite && !std::isfinite(out)))
            return Fail(fmt::format("expected {}, got '{}'", what, w));
        return true;
    }
    // Asks for exactly 16 digits, as WriteReplay pads them, so a hash that lost a digit is refused
    // instead of being read as a smaller number.
    bool Hex(uint64_t& out, std::string_view what) {
        std::string_view w;
        if (!Word(w)) return false;
        const char* end = w.data() + w.size();
        auto [ptr, ec] = std::from_chars(w.data(), end, out, 16);
        if (w.size() != 16 || ec != std::errc() || ptr != end)
            return Fail(fmt::format("expected {} of 16 hex digits, got '{}'", what, w));
        return true;
    }
    // Undoes Quoted. It works on line_ directly instead of through Word, because a string may
    // contain spaces.
    bool String(std::string& out) {
        if (line_.empty() || line_.front() != '"') return Fail("expected a quoted string");
        out.clear();
        size_t i = 1;
        for (;; ++i) {
            if (i >= line_.size()) return Fail("a string has no closing quote");
            const char c = line_[i];
            if (c == '"') break;
            // Quoted escapes these bytes, so a raw one, such as a tab, is refused.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                return Fail("a control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            // Steps from the backslash to the character that names the escape; the loop's own ++i
            // then moves past it.
            if (++i >= line_.size()) return Fail("a string ends in a backslash");
            switch (line_[i]) {
                case '"':
                case '\\':
                    out += line_[i];
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'x': {
                    unsigned v = 0;
                    const char* from = line_.data() + i + 1;
                    // i stands on the x, so the digits are at i + 1 and i + 2 and both must lie
                    // within the line. from_chars stops at the first character that is not a hex
                    // digit: \x1g ends one short and fails, while \x41 gives the byte 0x41.
                    if (i + 2 >= line_.size() ||
                        std::from_chars(from, from + 2, v, 16).ptr != from + 2)
                        return Fail("a \\x escape needs two hex digits");
                    out += static_cast<char>(v);
                    i += 2;
                    break;
                }
                default:
                    return Fail(fmt::format("unknown escape '\\{}'", line_[i]));
            }
        }
        // i is on the closing quote. For "ab" 2 it is 3, so four characters go, then the space,
        // and the next read starts at the 2, just as after Word.
        line_.remove_prefix(i + 1);
        if (!line_.empty()) {
            if (line_.front() != ' ') return Fail("expected a space after a string");
            line_.remove_prefix(1);
        }
        return true;
    }
    // Keeps only the first error, the one nearest the cause, and always returns false so that a
    // caller can return its result directly. At most 80 bytes of the line are quoted.
    bool Fail(std::string_view what) {
        if (error_.empty()) {
            std::string shown(whole_.substr(0, 80));
            if (whole_.size() > 80) shown += "...";
            error_ = fmt::format("line {}: {} ('{}')", number_, what, shown);
        }
        return false;
    }

private:
    std::string_view rest_;
    std::string_view line_;
    std::string_view whole_;
    int number_ = 0;
    std::string& error_;
};

bool ReadTouch(LineReader& r, TouchEvent& t) {
    std::string_view kind;
    if (!r.Word(kind)) return false;
    if (kind == "down") {
        t.kind = TouchEvent::Kind::Down;
    } else if (kind == "move") {
        t.kind = TouchEvent::Kind::Move;
    } else if (kind == "up") {
        t.kind = TouchEvent::Kind::Up;
    } else {
        return r.Fail(fmt::format("expected down, move or up, got '{}'", kind));
    }
    // The chain reads the words in the order WriteInput puts them and stops at the first bad one.
    return r.Integer(t.id, -1, 1023, "a finger id from -1 to 1023") &&
           r.Real(t.position.x, true, "a finite x") && r.Real(t.position.y, true, "a finite y");
}

// KeyCode::None is refused even by its name, since it stands for the absence of a key.
bool ReadKey(LineReader& r, KeyChange& k) {
    std::string_view name, state;
    if (!r.Word(name)) return false;
    bool known = false;
    for (const auto& e : detail::EnumEntries<KeyCode>()) {
        if (e.name == name && e.value != KeyCode::None) {
            k.key = e.value;
            known = true;
        }
    }
    if (!known) return r.Fail(fmt::format("unknown key '{}'", name));
    if (!r.Word(state)) return false;
    if (state != "down" && state != "up")
        return r.Fail(fmt::format("expected down or up, got '{}'", state));
    k.pressed = state == "down";
    return true;
}

// The previous frame is the lower bound, so frames may repeat but not go back: after an input of
// frame 5, another of frame 5 is accepted and one of frame 4 fails. The upper bound is one below
// kMaxFrames because frames count from 0.
bool ReadInput(LineReader& r, int64_t previousFrame, RecordedInput& in) {
    if (!r.Expect("input") ||
        !r.Integer(in.frame, previousFrame, Replay::kMaxFrames - 1,
                   fmt::format("a frame from {} to {}", previousFrame, Replay::kMaxFrames - 1)))
        return false;
    std::string_view kind;
    if (!r.Word(kind)) return false;
    bool ok = false;
    if (kind == "touch") {
        TouchEvent t;
        ok = ReadTouch(r, t);
        // Stored even if reading failed; ok then makes the function return false and the caller
        // drops the whole input.
        in.input = t;
    } else if (kind == "key") {
        KeyChange k;
        ok = ReadKey(r, k);
        in.input = k;
    } else if (kind == "pointer") {
        PointerMove p;
        ok = r.Real(p.position.x, true, "a finite x") && r.Real(p.position.y, true, "a finite y");
        in.input = p;
    } else if (kind == "focus") {
        std::string_view state;
        ok = r.Word(state);
        if (ok && state != "on" && state != "off")
            ok = r.Fail(fmt::format("expected on or off, got '{}'", state));
        in.input = FocusChange{state == "on"};
    } else if (kind == "screen") {
        ScreenChange s;
        ok = r.Integer(s.width, 1, 16384, "a width from 1 to 16384") &&
             r.Integer(s.height, 1, 16384, "a height from 1 to 16384");
        in.input = s;
    } else {
        return r.Fail(fmt::format("unknown input '{}'", kind));
    }
    return ok && r.Done();
}

// The type word decides which alternative the entry holds, as the value's text cannot: a 2 may be
// an int or the float 2.0.
bool ReadStore(LineReader& r, std::pair<std::string, StoreValue>& entry) {
    std::string_view type;
    if (!r.Expect("store") || !r.Word(type)) return false;
    if (type != "int" && type != "float" && type != "string")
        return r.Fail(fmt::format("expected int, float or string, got '{}'", type));
    if (!r.String(entry.first)) return false;
    if (type == "int") {
        int v = 0;
        if (!r.Integer(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                       "an int"))
            return false;
        entry.second = v;
    } else if (type == "float") {
        float v = 0;
        if (!r.Real(v, false, "a float")) return false;
        entry.second = v;
    } else {
        std::string v;
        if (!r.String(v)) return false;
        entry.second = std::move(v);
    }
    return r.Done();
}

}  // namespace

// Checks nothing itself. For the text to read back, the replay must already keep the limits
// ReadReplay tests, such as inputs in frame order, all before the frame count, and a step above 0
// and at most 1.
std::string WriteReplay(const Replay& replay) {
    std::string out;
    out += fmt::format("{} {}\n", Replay::kMagic, Replay::kFormatVersion);
    out += "game ";
    Quoted(out, replay.gameVersion);
    out += fmt::format("\ndata {:016x}\nseed {}\nstep ", replay.dataHash, replay.seed);
    Number(out, replay.step);
    out += fmt::format("\nscreen {} {}\nscene ", replay.screenWidth, replay.screenHeight);
    Quoted(out, replay.scene);
    out += '\n';
    for (const auto& entry : replay.store) {
        // Named apart: lambdas of C++20 before clang 16 cannot capture a structured binding.
        const std::string& key = entry.first;
        out += "store ";
        std::visit(Overloaded{[&](int v) {
                                  out += "int ";
                                  Quoted(out, key);
                                  out += ' ';
                                  Number(out, v);
                              },
                              [&](float v) {
                                  out += "float ";
                                  Quoted(out, key);
                                  out += ' ';
                                  Number(out, v);
                              },
                              [&](const std::string& v) {
                                  out += "string ";
                                  Quoted(out, key);
                                  out += ' ';
                                  Quoted(out, v);
                              }},
                   entry.second);
        out += '\n';
    }
    for (const RecordedInput& in : replay.inputs) WriteInput(out, in);
    out += fmt::format("end {} {:016x}\n", replay.frames, replay.finalState);
    return out;
}

bool ReadReplay(std::string_view text, Replay& out, std::string& error) {
    // Fail writes only into an empty string, so a message left from an earlier call would hide the
    // new one.
    error.clear();
    // The store and the inputs are only appended to below, so they have to start empty.
    out = Replay{};
    LineReader r(text, error);
    // The first line says what the file is before anything else is judged.
    if (!r.Next() || r.Peek() != Replay::kMagic) {
        error = "it is not a replay of this game (it does not begin with 'fanus-replay')";
        return false;
    }
    int version = 0;
    if (!r.Expect(Replay::kMagic) ||
        !r.Integer(version, 0, std::numeric_limits<int>::max(), "a format version") || !r.Done())
        return false;
    // Judged before the other lines, so that a replay of another format is reported as such and
    // not as a mistake in some later line.
    if (version != Replay::kFormatVersion) {
        error = fmt::format("it is a replay of format {}; this game reads format {}", version,
                            Replay::kFormatVersion);
        return false;
    }
    // Reads the next line, which must begin with word, lets read take its values and checks that
    // nothing follows. If the text has ended, the message carries the number of the last line
    // read.
    auto header = [&](std::string_view word, auto&& read) {
        if (!r.Next()) return r.Fail(fmt::format("expected '{}'; the file is cut short", word));
        return r.Expect(word) && read() && r.Done();
    };
    if (!header("game", [&] { return r.String(out.gameVersion); }) ||
        !header("data", [&] { return r.Hex(out.dataHash, "a data hash"); }) ||
        !header("seed",
                [&] {
                    return r.Integer(out.seed, uint64_t{0}, std::numeric_limits<uint64_t>::max(),
                                     "an unsigned seed");
                }) ||
        !header("step",
                [&] {
                    if (!r.Real(out.step, true, "a frame step in seconds")) return false;
                    return out.step > 0 && out.step <= 1
                               ? true
                               : r.Fail("the frame step must be above 0 and at most 1 s");
                }) ||
        !header("screen",
                [&] {
                    return r.Integer(out.screenWidth, 1, 16384, "a width from 1 to 16384") &&
                           r.Integer(out.screenHeight, 1, 16384, "a height from 1 to 16384");
                }) ||
        !header("scene", [&] { return r.String(out.scene); }))
        return false;

    int64_t lastFrame = 0;
    while (r.Next()) {
        const std::string_view word = r.Peek();
        // Store lines are accepted until the first input; a later one falls to the last branch,
        // which reports it.
        if (word == "store" && out.inputs.empty()) {
            if (!ReadStore(r, out.store.emplace_back())) return false;
        } else if (word == "input") {
            RecordedInput in;
            if (!ReadInput(r, lastFrame, in)) return false;
            lastFrame = in.frame;
            out.inputs.push_back(in);
        } else if (word == "end") {
            if (!r.Expect("end") ||
                !r.Integer(out.frames, int64_t{0}, Replay::kMaxFrames,
                           fmt::format("a count of frames from 0 to {}", Replay::kMaxFrames)) ||
                !r.Hex(out.finalState, "a final state") || !r.Done())
                return false;
            // A run of 10 frames has inputs in frames 0 to 9, so one of frame 10 fails. Testing
            // the last input is enough, because ReadInput keeps them in order.
            if (!out.inputs.empty() && out.inputs.back().frame >= out.frames)
                return r.Fail(fmt::format("an input of frame {} comes after the last frame",
                                          out.inputs.back().frame));
            if (!r.AtEnd()) {
                // Moves on to the extra line so that the message quotes it and not the end line.
                // Even a blank line counts as more.
                r.Next();
                return r.Fail("there is more after the end line");
            }
            return true;
        } else {
            return r.Fail(word == "store" ? "a store line after the inputs"
                                          : fmt::format("unknown line '{}'", word));
        }
    }
    // Success is returned only from the end line, so a file cut exactly between two lines is
    // noticed too.
    error = fmt::format("it ends after line {} without its end line: the file is cut short",
                        r.number());
    return false;
}

}  // namespace engine
