// A small PNG encoder for screenshots: 8-bit RGBA, per-row filters and a compact
// deflate (LZ77 with the fixed Huffman codes), so no image library is needed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace platform {

// The PNG file for width × height pixels of RGBA bytes, rows top to bottom.
std::vector<uint8_t> EncodePng(int width, int height, std::span<const uint8_t> rgba);
// Encodes and writes the file; false (nothing half-written is left) when it cannot.
bool WritePng(const std::filesystem::path& path, int width, int height, std::span<const uint8_t> rgba);

// Building blocks, exposed for tests.
uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);
uint32_t Adler32(std::span<const uint8_t> bytes);
// A zlib stream (header, one deflate block, Adler-32) of the bytes.
std::vector<uint8_t> ZlibCompress(std::span<const uint8_t> bytes);

} // namespace platform
