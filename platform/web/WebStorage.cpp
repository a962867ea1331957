/*
 * Keeps one current copy, one previous copy and a set of named kept copies as strings in the
 * browser's storage, reached through small JavaScript bridges. Each C++ method builds a key and
 * hands over a pointer and a length, so the bytes need no terminating NUL. What JavaScript returns
 * is a malloc'ed buffer that the calling C++ copies and then frees. A refused write comes back as
 * false, so callers must check it.
 */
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

EM_JS(int, egg_storage_put, (const char* key, const char* bytes, int size), {
    return EggTower.storage.put(HEAPU8, UTF8ToString(key), bytes, size);
});

EM_JS(void, egg_storage_remove, (const char* key), { EggTower.storage.remove(UTF8ToString(key)); });

// A malloc'ed, NUL-terminated list of the names under `prefix`, one a line.
EM_JS(char*, egg_storage_names, (const char* prefix), {
    var text = EggTower.storage.names(UTF8ToString(prefix));
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

// The length comes back through `size`, so NUL bytes inside the data survive the copy. An entry
// that exists but is empty gives an empty string, while an absent one gives nullopt.
std::optional<std::string> Read(const std::string& key) {
    int size = 0;
    char* bytes = egg_storage_read(key.c_str(), &size);
    if (!bytes) return std::nullopt;
    std::string out(bytes, static_cast<std::size_t>(size));
    std::free(bytes);
    return out;
}

} // namespace

// The other two keys are built from m_primary, not from the moved-from `name`, so m_primary must
// stay the first member declared. The name "prefs" gives "prefs.previous" and "prefs.kept.".
WebStorage::WebStorage(std::string name)
    : m_primary(std::move(name)), m_backup(m_primary + ".previous"), m_keptPrefix(m_primary + ".kept.") {}

void WebStorage::RemovePrimary() { egg_storage_remove(m_primary.c_str()); }

std::vector<std::string> WebStorage::KeptNames() {
    char* text = egg_storage_names(m_keptPrefix.c_str());
    std::vector<std::string> names;
    // `rest` only points into `text`, so the buffer is freed after the loop, once each name has
    // been copied.
    std::string_view rest(text);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        names.emplace_back(rest.substr(0, end));
        // Both "a\nb" and "a\nb\n" give the names a and b: a final newline leaves `rest` empty,
        // which ends the loop without adding an empty name.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    std::free(text);
    return names;
}

std::optional<std::string> WebStorage::ReadKept(std::string_view name) { return Read(m_keptPrefix + std::string(name)); }

bool WebStorage::WriteKept(std::string_view name, std::string_view bytes) {
    const std::string key = m_keptPrefix + std::string(name);
    return egg_storage_put(key.c_str(), bytes.data(), static_cast<int>(bytes.size())) != 0;
}

void WebStorage::RemoveKept(std::string_view name) { egg_storage_remove((m_keptPrefix + std::string(name)).c_str()); }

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
