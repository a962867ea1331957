// Screenshots and pictures as PNG files (8-bit RGBA, written with libpng).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace platform {

// The PNG file for width × height pixels of RGBA bytes, rows top to bottom; empty when
// the sizes do not match the pixels.
std::vector<uint8_t> EncodePng(int width, int height, std::span<const uint8_t> rgba);
// Encodes and writes the file; false (nothing half-written is left) when it cannot.
bool WritePng(const std::filesystem::path& path, int width, int height, std::span<const uint8_t> rgba);
// Reads a PNG file as RGBA bytes (any colour type and depth is converted); false when
// it cannot be read.
bool ReadPng(const std::filesystem::path& path, int& width, int& height, std::vector<uint8_t>& rgba);

} // namespace platform
