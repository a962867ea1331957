#include "platform/web/WebStorage.h"

#include "engine/log/Log.h"

#include <emscripten.h>

#include <cstdlib>

namespace platform {

namespace {

// Returns a malloc'ed copy of the bytes under `key` and their count, or null when absent.
EM_JS(char*, egg_storage_read, (const char* key, int* size), {
    var text = EggTower.storage.read(UTF8ToString(key));
    if (text === null) return 0;
    var bytes = _malloc(text.length + 1);
    for (var i = 0; i < text.length; i++) HEAPU8[bytes + i] = text.charCodeAt(i) & 255;
    HEAP32[size >> 2] = text.length;
    return bytes;
});

// 1 when stored, 0 when the browser refused (quota, storage disabled).
EM_JS(int, egg_storage_write, (const char* primary, const char* backup, const char* bytes, int size), {
    return EggTower.storage.write(HEAPU8, UTF8ToString(primary), UTF8ToString(backup), bytes, size);
});

std::optional<std::string> Read(const std::string& key) {
    int size = 0;
    char* bytes = egg_storage_read(key.c_str(), &size);
    if (!bytes) return std::nullopt;
    std::string out(bytes, static_cast<std::size_t>(size));
    std::free(bytes);
    return out;
}

} // namespace

WebStorage::WebStorage(std::string name) : m_primary(std::move(name)), m_backup(m_primary + ".previous") {}

std::optional<std::string> WebStorage::ReadPrimary() {
    return Read(m_primary);
}

std::optional<std::string> WebStorage::ReadBackup() {
    return Read(m_backup);
}

bool WebStorage::Write(std::string_view bytes) {
    if (egg_storage_write(m_primary.c_str(), m_backup.c_str(), bytes.data(), static_cast<int>(bytes.size())))
        return true;
    engine::Log::Warning("Preferences: the browser's storage is full or switched off; the previous save is kept");
    return false;
}

} // namespace platform
