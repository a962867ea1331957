/*
 * Has the page's script compute the tags: the constructor hands over the key text and keeps a
 * handle, Tag passes that handle with the data, and the destructor closes it.
 */
#include "platform/web/WebAuthenticator.h"

#include <emscripten.h>

namespace platform {

namespace {

EM_JS(int, egg_mac_open, (const char* key, int size), { return EggTower.mac.open(HEAPU8, key, size); });
EM_JS(void, egg_mac_close, (int handle), { EggTower.mac.close(handle); });
// Writes 64 hex digits to `out`.
EM_JS(void, egg_mac_tag, (int handle, const char* data, int size, char* out), {
    EggTower.mac.tag(HEAPU8, handle, data, size, out);
});

} // namespace

WebAuthenticator::WebAuthenticator(std::string_view keyText)
    : m_handle(egg_mac_open(keyText.data(), static_cast<int>(keyText.size()))) {}

WebAuthenticator::~WebAuthenticator() {
    egg_mac_close(m_handle);
}

std::string WebAuthenticator::Tag(std::string_view data) const {
    // Sized before the call, as the page writes its 64 digits straight into the string's storage.
    std::string hex(64, '0');
    egg_mac_tag(m_handle, data.data(), static_cast<int>(data.size()), hex.data());
    return hex;
}

} // namespace platform
