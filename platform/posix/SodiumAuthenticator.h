// HMAC-SHA-256 tags (libsodium) for the preferences store. The 32-byte MAC key is the
// BLAKE2b hash of a key string; neither is ever logged.
#pragma once

#include "engine/store/MessageAuthenticator.h"

#include <array>

namespace platform {

class SodiumAuthenticator : public engine::MessageAuthenticator {
public:
    explicit SodiumAuthenticator(std::string_view keyText);
    ~SodiumAuthenticator() override;
    SodiumAuthenticator(const SodiumAuthenticator&) = delete;
    SodiumAuthenticator& operator=(const SodiumAuthenticator&) = delete;

    // 64 lowercase hex digits.
    std::string Tag(std::string_view data) const override;

private:
    std::array<unsigned char, 32> m_key{};
};

} // namespace platform
