// HMAC-SHA-256 tags for the preferences store in the browser, computed by the page's
// vetted hash library (@noble/hashes): the same key derivation as the desktop (the
// 32-byte BLAKE2b hash of the key string), so a save moves between the two.
#pragma once

#include "engine/store/MessageAuthenticator.h"

namespace platform {

class WebAuthenticator final : public engine::MessageAuthenticator {
public:
    explicit WebAuthenticator(std::string_view keyText);
    ~WebAuthenticator() override;
    WebAuthenticator(const WebAuthenticator&) = delete;
    WebAuthenticator& operator=(const WebAuthenticator&) = delete;

    // 64 lowercase hex digits.
    std::string Tag(std::string_view data) const override;

private:
    int m_handle; // the derived key, held on the page's side
};

} // namespace platform
