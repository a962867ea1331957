// The preferences store's bytes in the browser's localStorage: the current copy under
// one key and the previous good copy under another. Bytes are kept one per UTF-16 unit
// (0-255), so the stored text is exactly the desktop's file, byte for byte.
#pragma once

#include "engine/store/Storage.h"

#include <string>

namespace platform {

class WebStorage final : public engine::Storage {
public:
    // Keys "<name>" and "<name>.previous".
    explicit WebStorage(std::string name);

    std::optional<std::string> ReadPrimary() override;
    std::optional<std::string> ReadBackup() override;
    // A full quota (or storage switched off) keeps both copies as they were, logs a
    // warning and returns false.
    bool Write(std::string_view bytes) override;
    void RemovePrimary() override;
    // Kept copies under the keys "<name>.kept.<copy>"; SaveHistory bounds their count and size.
    bool KeepsCopies() const override { return true; }
    std::vector<std::string> KeptNames() override;
    std::optional<std::string> ReadKept(std::string_view name) override;
    bool WriteKept(std::string_view name, std::string_view bytes) override;
    void RemoveKept(std::string_view name) override;

private:
    std::string m_primary;
    std::string m_backup;
    std::string m_keptPrefix;
};

} // namespace platform
