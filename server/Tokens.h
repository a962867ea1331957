// Session tokens: 256 random bits as 64 hex digits. The service hands a token to the
// client once and keeps only its hash (BLAKE2b, libsodium's generic hash), so a copy
// of the database opens no session.
#pragma once

#include <string>
#include <string_view>

namespace server {

class Tokens {
public:
    // Initialises libsodium; throws std::runtime_error when it cannot.
    Tokens();
    std::string NewToken() const;
    // The hash under which a token is stored, as 64 hex digits.
    std::string Hash(std::string_view token) const;
    // Whether two secrets are equal, in time that does not depend on where they differ.
    static bool SameSecret(std::string_view a, std::string_view b);
};

} // namespace server
