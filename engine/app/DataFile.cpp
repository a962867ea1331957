/*
 * Classifies a path from its metadata alone, then reads the file in chunks if it proved regular
 * and small enough. Failures come back as return values and a reason text.
 */
#include "engine/app/DataFile.h"

#include <fstream>
#include <system_error>

namespace engine {

DataFileKind InspectDataFile(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // A missing path may set `error` too, so this test has to come first or the path would be
    // reported as NotAFile.
    if (status.type() == std::filesystem::file_type::not_found) return DataFileKind::Missing;
    if (error || status.type() != std::filesystem::file_type::regular) return DataFileKind::NotAFile;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return DataFileKind::NotAFile;
    // A file of exactly `maxBytes` still counts as Regular.
    return size > maxBytes ? DataFileKind::TooLarge : DataFileKind::Regular;
}

std::optional<std::string> ReadDataFile(const std::filesystem::path& path, std::uintmax_t maxBytes,
                                        std::string& why) {
    why.clear();
    switch (InspectDataFile(path, maxBytes)) {
    case DataFileKind::Missing: return std::nullopt;
    case DataFileKind::NotAFile: why = "not a regular file"; return std::nullopt;
    case DataFileKind::TooLarge: why = "larger than " + std::to_string(maxBytes) + " bytes"; return std::nullopt;
    case DataFileKind::Regular: break;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot be opened";
        return std::nullopt;
    }
    // The size was checked, but the file may grow meanwhile: read no more than the limit allows.
    std::string bytes;
    char chunk[65536];
    // The last read usually falls short and fails, yet gcount() still holds its bytes: a
    // 70000-byte file arrives as 65536 and then 4464.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > maxBytes) {
            why = "larger than " + std::to_string(maxBytes) + " bytes";
            return std::nullopt;
        }
    }
    return bytes;
}

} // namespace engine
