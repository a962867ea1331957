/*
 * Turns a key string into a fixed-size key once, at construction, and uses it to compute a hex tag
 * for each piece of data.
 */
#include "platform/posix/SodiumAuthenticator.h"

#include "engine/log/Log.h"

#include <sodium.h>

namespace platform {

// The MAC call takes the key as a bare pointer, so m_key must hold exactly this many bytes.
static_assert(crypto_auth_hmacsha256_KEYBYTES == 32);

namespace {

bool SodiumReady() {
    // sodium_init is safe to call more than once; the first result is kept.
    static const bool ready = [] {
        // The static initialiser runs once, so a failure is logged once.
        if (sodium_init() >= 0) return true;
        engine::Log::Error("Preferences: libsodium failed to start");
        return false;
    }();
    return ready;
}

} // namespace

SodiumAuthenticator::SodiumAuthenticator(std::string_view keyText) {
    SodiumReady();
    crypto_generichash(m_key.data(), m_key.size(), reinterpret_cast<const unsigned char*>(keyText.data()),
                       keyText.size(), nullptr, 0);
}

SodiumAuthenticator::~SodiumAuthenticator() {
    sodium_memzero(m_key.data(), m_key.size());
}

std::string SodiumAuthenticator::Tag(std::string_view data) const {
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                           m_key.data());
    // Two digits per byte plus the terminator, 65 characters; the returned string leaves the
    // terminator out.
    char hex[crypto_auth_hmacsha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, mac, sizeof mac);
    return std::string(hex, crypto_auth_hmacsha256_BYTES * 2);
}

} // namespace platform
