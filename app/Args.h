#pragma once
// Command-line helpers shared by the sub-commands.
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace fanus::app {

// The whole of text as a number; false for anything else (sign, spaces, junk, overflow).
template <class T>
bool ParseNumber(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// The value after option args[i], stepping i past it; null (after saying what is missing) at the
// end of the line.
inline const std::string* OptionValue(const char* command, const std::vector<std::string>& args,
                                      size_t& i, const char* what) {
    if (i + 1 >= args.size()) {
        std::fprintf(stderr, "%s: %s needs %s\n", command, args[i].c_str(), what);
        return nullptr;
    }
    return &args[++i];
}

}  // namespace fanus::app
