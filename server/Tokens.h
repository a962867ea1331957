// Session tokens: 256 random bits as 64 hex digits. The service hands a token to the
// client once and keeps only its hash (BLAKE2b, libsodium's generic hash), so a copy
// of the database opens no session.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace server {

class Tokens {
public:
    // Initialises libsodium; throws std::runtime_error when it cannot.
    Tokens();
    using Digest = std::array<unsigned char, 32>;

    std::string NewToken() const;
    // The hash under which a token is stored, as 64 hex digits.
    std::string Hash(std::string_view token) const { return Hex(TokenDigest(token)); }
    // The same hash as bytes, for lookups that should not allocate.
    Digest TokenDigest(std::string_view token) const;
    static std::string Hex(const Digest& digest);
    // Whether two secrets are equal, in time that does not depend on where they differ.
    static bool SameSecret(std::string_view a, std::string_view b);
};

} // namespace server
