// Reading the small data files a game keeps beside its save (an id, an accounts list, an
// event log) without trusting what sits at their paths: a FIFO, a device or a folder in a
// file's place is refused before it is opened (opening a FIFO would block for good), and
// no more than a given size is ever read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

enum class DataFileKind {
    Missing,  // nothing at the path
    Regular,  // a regular file within the size limit
    NotAFile, // a folder, FIFO, socket or device
    TooLarge, // a regular file over the size limit
};

// What is at `path`, without opening it.
DataFileKind InspectDataFile(const std::filesystem::path& path, std::uintmax_t maxBytes);

// The whole file when it is a regular file of at most `maxBytes`; otherwise nullopt and,
// unless the file is simply missing, a reason in `why`.
std::optional<std::string> ReadDataFile(const std::filesystem::path& path, std::uintmax_t maxBytes,
                                        std::string& why);

} // namespace engine
