#include "engine/store/MemoryStorage.h"

namespace engine {

bool MemoryStorage::Write(std::string_view bytes) {
    ++m_attemptCount;
    if (m_writesFail) return false;
    if (m_primary) m_backup = std::move(m_primary);
    m_primary = std::string(bytes);
    ++m_writeCount;
    return true;
}

} // namespace engine
