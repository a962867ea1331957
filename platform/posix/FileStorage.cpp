#include "platform/posix/FileStorage.h"

#include "engine/log/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

// A saved copy is a few kilobytes; anything far larger is not ours and is not read.
constexpr off_t kMaxFileSize = 64 * 1024 * 1024;

void Warn(std::string_view what, const std::filesystem::path& path, int error) {
    engine::Log::Warning("Preferences file: " + std::string(what) + " " + path.string() +
                         " failed: " + std::strerror(error));
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }
    // Closes now, reporting the error that close may carry for buffered writes.
    bool Close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool WriteAll(const FileStorage::SystemCalls& calls, int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = calls.write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool SyncFolder(const FileStorage::SystemCalls& calls, const std::filesystem::path& folder) {
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0) return false;
    return calls.fsync(dir.Get()) == 0;
}

// Writes a whole file and syncs it; returns 0 or the errno of the step that failed (the
// partial file is removed then).
int WriteSynced(const FileStorage::SystemCalls& calls, const std::filesystem::path& path, std::string_view bytes) {
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0600));
    if (fd.Get() < 0) return errno;
    if (!WriteAll(calls, fd.Get(), bytes) || calls.fsync(fd.Get()) != 0 || !fd.Close()) {
        const int why = errno;
        ::unlink(path.c_str());
        return why;
    }
    return 0;
}

// A kept copy's name is ours: lower-case letters, digits and '-', never a path.
bool IsKeptName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return name != "bak" && name != "tmp";
}

} // namespace

FileStorage::SystemCalls FileStorage::SystemCalls::Posix() {
    return {[](int fd, const void* data, size_t size) { return ::write(fd, data, size); },
            [](int fd) { return ::fsync(fd); },
            [](const char* from, const char* to) { return ::rename(from, to); }};
}

FileStorage::FileStorage(std::filesystem::path file, SystemCalls calls)
    : m_file(std::move(file)), m_calls(std::move(calls)) {
    m_backup = m_file;
    m_backup += ".bak";
    m_temporary = m_file;
    m_temporary += ".tmp";
}

std::optional<std::string> FileStorage::ReadFile(const std::filesystem::path& path) const {
    // Not blocking: a FIFO or a device in the file's place must not hang the start-up.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.Get() < 0) {
        if (errno != ENOENT) Warn("opening", path, errno);
        return std::nullopt; // no copy there
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
        Warn("reading", path, errno);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode) || info.st_size > kMaxFileSize) {
        engine::Log::Warning("Preferences file: " + path.string() + " is not a saved copy; ignored");
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            Warn("reading", path, errno);
            return std::nullopt;
        }
        if (bytes.size() + static_cast<std::size_t>(n) > static_cast<std::size_t>(kMaxFileSize)) {
            engine::Log::Warning("Preferences file: " + path.string() + " is not a saved copy; ignored");
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

bool FileStorage::Write(std::string_view bytes) {
    // The reason is kept for the player; the store logs it once per failing streak.
    const auto fail = [this](int error) {
        m_lastError = std::strerror(error);
        return false;
    };
    const std::filesystem::path folder = m_file.has_parent_path() ? m_file.parent_path() : ".";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return fail(error.value());

    // 1. The new copy goes to a side file and reaches the disk before anything is renamed.
    //    A crash here leaves a stale side file that the next write truncates.
    if (const int why = WriteSynced(m_calls, m_temporary, bytes)) return fail(why);
    // The current copy must be a file: a folder in its place would be moved to the backup's name.
    struct stat current {};
    if (::stat(m_file.c_str(), &current) == 0 && !S_ISREG(current.st_mode)) {
        engine::Log::Warning("Preferences file: " + m_file.string() + " is not a saved copy; not replaced");
        ::unlink(m_temporary.c_str());
        m_lastError = m_file.filename().string() + " is not a file";
        return false;
    }
    // 2. The current copy becomes the backup, replacing the older backup in one step.
    //    A crash after this leaves only the backup, which Load falls back to.
    if (m_calls.rename(m_file.c_str(), m_backup.c_str()) != 0 && errno != ENOENT) {
        const int why = errno;
        ::unlink(m_temporary.c_str());
        return fail(why);
    }
    // 3. The new copy takes the current copy's name.
    if (m_calls.rename(m_temporary.c_str(), m_file.c_str()) != 0) {
        const int why = errno;
        ::unlink(m_temporary.c_str());
        return fail(why);
    }
    // 4. The renames reach the disk, so a power loss cannot undo them out of order later.
    if (!SyncFolder(m_calls, folder)) return fail(errno);
    m_lastError.clear();
    return true;
}

} // namespace platform

namespace platform {

std::filesystem::path FileStorage::KeptPath(std::string_view name) const {
    std::filesystem::path path = m_file;
    path += ".";
    path += std::string(name);
    return path;
}

void FileStorage::RemovePrimary() {
    if (::unlink(m_file.c_str()) != 0 && errno != ENOENT) Warn("removing", m_file, errno);
}

std::vector<std::string> FileStorage::KeptNames() {
    std::vector<std::string> names;
    const std::filesystem::path folder = m_file.has_parent_path() ? m_file.parent_path() : ".";
    const std::string prefix = m_file.filename().string() + ".";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string file = entry.path().filename().string();
        if (!file.starts_with(prefix)) continue;
        const std::string name = file.substr(prefix.size());
        if (IsKeptName(name) && entry.is_regular_file(error)) names.push_back(name);
    }
    return names;
}

std::optional<std::string> FileStorage::ReadKept(std::string_view name) {
    if (!IsKeptName(name)) return std::nullopt;
    return ReadFile(KeptPath(name));
}

bool FileStorage::WriteKept(std::string_view name, std::string_view bytes) {
    if (!IsKeptName(name)) return false;
    const std::filesystem::path path = KeptPath(name);
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    if (WriteSynced(m_calls, temporary, bytes) != 0) return false;
    if (m_calls.rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

void FileStorage::RemoveKept(std::string_view name) {
    if (!IsKeptName(name)) return;
    const std::filesystem::path path = KeptPath(name);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) Warn("removing", path, errno);
}

} // namespace platform
