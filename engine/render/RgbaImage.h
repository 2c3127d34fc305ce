#pragma once
// An 8-bit RGBA picture, top row first, and its PNG form.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4

    RgbaImage() = default;
    RgbaImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0) {}
    bool empty() const { return width <= 0 || height <= 0; }
    // x from the left, y from the top; (0, 0, 0, 0) outside.
    Color At(int x, int y) const;
    void Set(int x, int y, const Color& c);
    bool operator==(const RgbaImage&) const = default;
};

// Writes the image as an 8-bit RGBA PNG. On failure returns false and sets error.
bool WritePng(const std::string& path, const RgbaImage& image, std::string* error = nullptr);
// Reads any PNG into RGBA. On failure returns false, leaves image empty and sets error.
bool ReadPng(const std::string& path, RgbaImage& image, std::string* error = nullptr);

}  // namespace engine
