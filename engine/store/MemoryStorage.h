// Storage kept in memory, for tests and the headless runner. Tests reach the stored
// bytes directly to damage them and can make writes fail.
#pragma once

#include "engine/store/Storage.h"

#include <map>
#include <string>
#include <utility>

namespace engine {

class MemoryStorage : public Storage {
public:
    std::optional<std::string> ReadPrimary() override { return m_primary; }
    std::optional<std::string> ReadBackup() override { return m_backup; }
    bool Write(std::string_view bytes) override;
    std::string LastError() const override { return m_failure; }
    void RemovePrimary() override { m_primary.reset(); }
    bool KeepsCopies() const override { return true; }
    std::vector<std::string> KeptNames() override;
    std::optional<std::string> ReadKept(std::string_view name) override;
    bool WriteKept(std::string_view name, std::string_view bytes) override;
    void RemoveKept(std::string_view name) override;

    const std::map<std::string, std::string, std::less<>>& Kept() const { return m_kept; }
    // While set, Write stores the bytes with their last byte changed, as a failing disk
    // or a meddling program might: the write reports success all the same.
    void SetWritesGarbled(bool garbled) { m_writesGarbled = garbled; }

    const std::optional<std::string>& Primary() const { return m_primary; }
    const std::optional<std::string>& Backup() const { return m_backup; }
    void SetPrimary(std::optional<std::string> bytes) { m_primary = std::move(bytes); }
    void SetBackup(std::optional<std::string> bytes) { m_backup = std::move(bytes); }

    // While set, Write stores nothing and returns false, giving `why` as the reason.
    void SetWritesFail(bool fail, std::string why = "No space left on device") {
        m_writesFail = fail;
        m_failure = fail ? std::move(why) : std::string();
    }
    // Successful writes so far, and every call of Write.
    int WriteCount() const { return m_writeCount; }
    int AttemptCount() const { return m_attemptCount; }

private:
    std::optional<std::string> m_primary;
    std::optional<std::string> m_backup;
    std::map<std::string, std::string, std::less<>> m_kept;
    bool m_writesFail = false;
    bool m_writesGarbled = false;
    std::string m_failure;
    int m_writeCount = 0;
    int m_attemptCount = 0;
};

} // namespace engine
