/*
 * Converts between rows of 8-bit RGBA pixels and PNG images through libpng. EncodePng builds the
 * whole image in memory, with AppendBytes as libpng's output, and returns an empty vector on
 * failure; WritePng takes that as its signal to stop before touching the disk. ReadPng goes the
 * other way through libpng's simplified API.
 */
#include "platform/render/PngWriter.h"

#include <png.h>

#include <cstring>
#include <fstream>
#include <system_error>

namespace platform {

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Given a null flush callback, libpng would fall back to its own, which treats the io pointer as a
// FILE; here it points to a vector.
void NoFlush(png_structp) {}

} // namespace

std::vector<uint8_t> EncodePng(int width, int height, std::span<const uint8_t> rgba) {
    std::vector<uint8_t> out;
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return out;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) { // libpng reports its failures by jumping here
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool WritePng(const std::filesystem::path& path, int width, int height, std::span<const uint8_t> rgba) {
    const std::vector<uint8_t> file = EncodePng(width, height, rgba);
    if (file.empty()) return false;
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // Writing beside the target and renaming at the end means a failed write leaves an existing
    // file at path as it was.
    std::filesystem::path partial = path;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(partial, ec);
            return false;
        }
    }
    // The stream's scope has ended by now, so the file is closed before it is renamed.
    std::filesystem::rename(partial, path, ec);
    if (!ec) return true;
    std::filesystem::remove(partial, ec);
    return false;
}

bool ReadPng(const std::filesystem::path& path, int& width, int& height, std::vector<uint8_t>& rgba) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    // The size depends on the format, so that is set first: at four bytes a pixel, a 3 × 2 image
    // takes 24. When decoding fails, rgba is already resized while width and height are untouched.
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

} // namespace platform
