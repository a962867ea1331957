// Keyed tag over the stored bytes, so that edits of a saved copy are evident. The
// engine holds no crypto: each platform supplies an implementation.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

class MessageAuthenticator {
public:
    virtual ~MessageAuthenticator() = default;

    // The tag of the data, as lowercase hex.
    virtual std::string Tag(std::string_view data) const = 0;

    // Whether the tag belongs to the data. The comparison takes the same time wherever
    // the first differing character is, so a forger learns nothing from timing.
    virtual bool Verify(std::string_view data, std::string_view tag) const {
        const std::string expected = Tag(data);
        if (expected.size() != tag.size()) return false;
        volatile unsigned char diff = 0; // volatile: keep the loop from ending early
        for (std::size_t i = 0; i < tag.size(); ++i)
            diff = diff | static_cast<unsigned char>(expected[i] ^ tag[i]);
        return diff == 0;
    }
};

} // namespace engine
