#pragma once
// A data file's text and its parsed JSON, and where JSON pointers and byte offsets lie in it
// (for line:column messages).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/Context.h"

namespace engine {

struct FileDoc {
    std::string path;  // relative to the data folder, or a name given by the caller
    std::string text;
    Json root;
};

// Parses text; on malformed JSON returns null and adds "file:line:column" errors.
std::shared_ptr<const FileDoc> ParseDoc(std::string path, std::string text,
                                        std::vector<DataError>& errors);

// The 1-based line and column of byte offset in text.
void LineColumn(std::string_view text, size_t offset, int& line, int& column);
// The start of the value at pointer ("/objects/0/name"); false when it cannot be found.
bool LocatePointer(std::string_view text, std::string_view pointer, size_t& offset);
// Fills in the line and column of errors about doc that have a pointer and no position.
void Locate(const FileDoc& doc, std::vector<DataError>& errors, size_t from = 0);

}  // namespace engine
