/*
 * Picks the data folder from the environment and keeps one device id in it. LoadOrCreateDeviceId
 * accepts a stored id only if IsValidId passes it; otherwise NewId makes another, which is
 * returned whether or not it could be saved.
 */
#include "platform/sdl/UserDataFolder.h"

#include "engine/app/DataFile.h"
#include "engine/log/Log.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <random>

namespace platform {

namespace {

constexpr size_t kIdLength = 32;

// The cast matters: isxdigit is undefined for negative char values, which stray bytes in the file
// could give.
bool IsValidId(const std::string& id) {
    if (id.size() != kIdLength) return false;
    for (char c : id)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Each draw supplies eight digits, lowest four bits first, so 0x1234abcd adds "dcba4321" and four
// draws fill the 32.
std::string NewId() {
    std::random_device device;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string id;
    id.reserve(kIdLength);
    while (id.size() < kIdLength) {
        unsigned bits = device();
        for (int i = 0; i < 8 && id.size() < kIdLength; ++i, bits >>= 4)
            id.push_back(kDigits[bits & 0xf]);
    }
    return id;
}

} // namespace

// A variable that is set but empty is passed over like a missing one. The last resort is relative
// to the working directory, so it moves with where the game is started.
std::filesystem::path UserDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "eggtower";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "eggtower";
    return std::filesystem::path(".") / "eggtower-data";
}

std::string LoadOrCreateDeviceId(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / "device-id";
    {
        // A FIFO or a huge file in the id's place is not read: a new id replaces it.
        std::string why;
        if (const std::optional<std::string> bytes = engine::ReadDataFile(file, 4096, why)) {
            // Without a newline find gives npos and the whole text is taken. A "\r" before the
            // newline would make 33 characters and fail the check.
            const std::string id = bytes->substr(0, bytes->find('\n'));
            if (IsValidId(id)) return id;
        }
    }
    std::string id = NewId();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Written beside and renamed into place, so a kill never leaves half an id.
    const std::filesystem::path temporary = folder / "device-id.tmp";
    bool written = false;
    {
        std::ofstream out(temporary, std::ios::trunc);
        written = static_cast<bool>(out << id << '\n');
    }
    // The inner scope has closed the stream by now. A folder that could not be created shows up as
    // a failed write, so the rename may reuse ec.
    if (written) std::filesystem::rename(temporary, file, ec);
    if (!written || ec)
        engine::Log::Warning("Could not keep the device id in " + file.string() +
                             "; using one for this run only");
    return id;
}

} // namespace platform
