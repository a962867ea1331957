// A saved copy as a text code a player can carry by hand (a chat message, a note): the
// bytes compressed (deflate), written in Crockford's base32 (digits and capital letters
// only, nothing a messaging app turns into markup or a link), between a header and an end
// marker, with a checksum:
//   EGGSAVE-<format>-<length>-<payload>-<checksum>-EGGEND
// Reading ignores spaces, line breaks and case (a chat app wraps and capitalises), any
// text around the code, and dashes turned typographic. A code cut short, changed, of
// another format or without its markers is refused with a reason the player can read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class SaveCode {
public:
    static constexpr int kFormat = 1;
    static constexpr std::string_view kStart = "EGGSAVE";
    static constexpr std::string_view kEnd = "EGGEND";
    // The largest saved copy a code may carry once unpacked.
    static constexpr std::size_t kMaxBytes = 64 * 1024;

    enum class Problem {
        None,
        Empty,         // nothing to read
        NoStart,       // no "EGGSAVE" header
        OtherFormat,   // made by a game that writes another format
        BadHeader,     // the header's fields are not numbers
        CutShort,      // fewer characters than the header announces, or nothing after them
        NoEnd,         // complete, but the end marker is missing
        BadCharacter,  // a character base32 does not have
        Changed,       // the checksum does not match
        Damaged,       // the checksum matches but the contents do not unpack
    };

    struct Decoded {
        std::optional<std::string> bytes; // the saved copy, when the code is sound
        Problem problem = Problem::None;
        std::string message; // what is wrong, for the player ("" when sound)
    };

    // The code of a saved copy; "" when the bytes are larger than kMaxBytes.
    static std::string Encode(std::string_view bytes);
    static Decoded Decode(std::string_view text);
};

} // namespace engine
