/*
 * Turns the bytes of an RgbaImage into float colours and back, and moves whole images to and from
 * PNG files through libpng's simplified API. Both file functions ask libpng for 8-bit RGBA, the
 * layout of the pixel vector, so its buffer is handed over directly. Failures come back as false
 * plus an optional text.
 */
#include <png.h>

#include <cstdio>
#include <memory>

#include "engine/render/RgbaImage.h"

namespace engine {

Color RgbaImage::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
    // Four bytes per pixel, row by row: in an image 4 wide, (1, 2) starts at byte (2 * 4 + 1) * 4
    // = 36.
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void RgbaImage::Set(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    const float ch[4] = {c.r, c.g, c.b, c.a};
    // Adding 0.5 rounds to the nearest byte, so 0.5 becomes 128 and a colour taken from At goes
    // back to the same bytes.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(math::Clamp01(ch[i]) * 255.0f + 0.5f);
}

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

}  // namespace

bool WritePng(const std::string& path, const RgbaImage& image, std::string* error) {
    // libpng reads width * height * 4 bytes on trust. Checking before fopen also keeps a bad image
    // from truncating an existing file.
    if (image.empty() ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
        SetError(error, "cannot write '" + path + "': the image is empty or malformed");
        return false;
    }
    std::unique_ptr<FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
    if (!f) {
        SetError(error, "cannot open '" + path + "' for writing");
        return false;
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    const bool ok =
        png_image_write_to_stdio(&png, f.get(), 0, image.pixels.data(), 0, nullptr) != 0;
    if (!ok) SetError(error, "cannot write '" + path + "': " + png.message);
    png_image_free(&png);
    // The closer drops the result of fclose, so buffered bytes are flushed here, where a failure
    // can still be reported.
    if (ok && std::fflush(f.get()) != 0) {
        SetError(error, "cannot write '" + path + "': the disk write failed");
        return false;
    }
    return ok;
}

bool ReadPng(const std::string& path, RgbaImage& image, std::string* error) {
    image = RgbaImage();
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        SetError(error, "cannot read '" + path + "': " + png.message);
        png_image_free(&png);
        return false;
    }
    // Must follow the begin call, which fills in the file's own format; finish_read then converts
    // to this one.
    png.format = PNG_FORMAT_RGBA;
    RgbaImage out(static_cast<int>(png.width), static_cast<int>(png.height));
    if (png_image_finish_read(&png, nullptr, out.pixels.data(), 0, nullptr) == 0) {
        SetError(error, "cannot read '" + path + "': " + png.message);
        png_image_free(&png);
        return false;
    }
    image = std::move(out);
    return true;
}

}  // namespace engine
