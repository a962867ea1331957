// Storage in a file of the POSIX file system: "<file>" holds the current copy and
// "<file>.bak" the one it replaced. A write is atomic and survives a kill at any instant.
// Rolling backups and damaged copies lie beside them as "<file>.<name>".
#pragma once

#include "engine/store/Storage.h"

#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>

namespace platform {

class FileStorage : public engine::Storage {
public:
    // The system calls a write goes through; tests replace them to make a disk fail.
    struct SystemCalls {
        std::function<ssize_t(int fd, const void* data, size_t size)> write;
        std::function<int(int fd)> fsync;
        std::function<int(const char* from, const char* to)> rename;
        static SystemCalls Posix();
    };

    // The parent folder is created at the first write when it is missing.
    explicit FileStorage(std::filesystem::path file, SystemCalls calls = SystemCalls::Posix());

    std::optional<std::string> ReadPrimary() override { return ReadFile(m_file); }
    std::optional<std::string> ReadBackup() override { return ReadFile(m_backup); }
    // Writes "<file>.tmp" and syncs it, renames "<file>" to "<file>.bak" (when it exists),
    // renames the new copy to "<file>" and syncs the folder. At every instant either
    // "<file>" or "<file>.bak" holds a complete copy, the old one or the new one.
    bool Write(std::string_view bytes) override;
    std::string LastError() const override { return m_lastError; }
    void RemovePrimary() override;
    // Kept copies are files beside the store: "<file>.<name>".
    bool KeepsCopies() const override { return true; }
    std::vector<std::string> KeptNames() override;
    std::optional<std::string> ReadKept(std::string_view name) override;
    bool WriteKept(std::string_view name, std::string_view bytes) override;
    void RemoveKept(std::string_view name) override;

    const std::filesystem::path& File() const { return m_file; }

private:
    std::optional<std::string> ReadFile(const std::filesystem::path& path) const;
    std::filesystem::path KeptPath(std::string_view name) const;

    std::filesystem::path m_file;
    std::filesystem::path m_backup;
    std::filesystem::path m_temporary;
    SystemCalls m_calls;
    std::string m_lastError;
};

} // namespace platform
