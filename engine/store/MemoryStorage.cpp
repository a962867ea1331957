/*
 * Holds the primary, the backup and the named kept copies as strings in memory, with a successful
 * Write moving an existing primary into the backup.
 */
#include "engine/store/MemoryStorage.h"

namespace engine {

bool MemoryStorage::Write(std::string_view bytes) {
    ++m_attemptCount;
    if (m_writesFail) return false;
    // Only an existing primary replaces the backup, so a Write after RemovePrimary leaves the
    // backup as it was.
    if (m_primary) m_backup = std::move(m_primary);
    m_primary = std::string(bytes);
    // Flips one bit of the last byte: a final newline (0x0a) becomes '*' (0x2a).
    if (m_writesGarbled && !m_primary->empty()) m_primary->back() ^= 0x20;
    ++m_writeCount;
    return true;
}

std::vector<std::string> MemoryStorage::KeptNames() {
    std::vector<std::string> names;
    for (const auto& entry : m_kept) names.push_back(entry.first);
    return names;
}

std::optional<std::string> MemoryStorage::ReadKept(std::string_view name) {
    const auto it = m_kept.find(name);
    if (it == m_kept.end()) return std::nullopt;
    return it->second;
}

bool MemoryStorage::WriteKept(std::string_view name, std::string_view bytes) {
    if (m_writesFail) return false;
    m_kept.insert_or_assign(std::string(name), std::string(bytes));
    return true;
}

void MemoryStorage::RemoveKept(std::string_view name) {
    if (const auto it = m_kept.find(name); it != m_kept.end()) m_kept.erase(it);
}

} // namespace engine
