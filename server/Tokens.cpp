/*
 * Draws random session tokens and turns them into unkeyed digests, so one token gives the same
 * digest each time and can be looked up by it; constructing the object initialises libsodium
 * first.
 */
#include "server/Tokens.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace server {

namespace {

template <std::size_t N> std::string HexOf(const std::array<unsigned char, N>& bytes) {
    // sodium_bin2hex also writes a terminating NUL and needs room for it: 32 bytes take 65
    // characters, and dropping the last leaves 64 digits.
    std::string hex(N * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
    hex.pop_back();
    return hex;
}

} // namespace

Tokens::Tokens() {
    // sodium_init returns 1 when the library is already initialised, so a second Tokens object is
    // no error.
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot be initialised");
}

std::string Tokens::NewToken() const {
    std::array<unsigned char, 32> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    return HexOf(bytes);
}

Tokens::Digest Tokens::TokenDigest(std::string_view token) const {
    static_assert(std::tuple_size_v<Digest> == crypto_generichash_BYTES);
    Digest digest{};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), nullptr, 0);
    return digest;
}

std::string Tokens::Hex(const Digest& digest) { return HexOf(digest); }

bool Tokens::SameSecret(std::string_view a, std::string_view b) {
    // Compare hashes of equal length, so neither the length nor the content leaks.
    std::array<unsigned char, crypto_generichash_BYTES> ha{}, hb{};
    crypto_generichash(ha.data(), ha.size(), reinterpret_cast<const unsigned char*>(a.data()), a.size(), nullptr, 0);
    crypto_generichash(hb.data(), hb.size(), reinterpret_cast<const unsigned char*>(b.data()), b.size(), nullptr, 0);
    return sodium_memcmp(ha.data(), hb.data(), ha.size()) == 0;
}

} // namespace server
