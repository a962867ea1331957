/*
 * Turns a saved copy into a text code and back. Encode deflates the bytes, writes them in base32
 * and puts the header, checksum and end marker around them. Decode first normalises the pasted
 * text, then walks the same fields from left to right and stops at the first one that fails, with
 * a Problem and a message for it. The checksum covers the compressed bytes, so Decode compares it
 * before unpacking anything.
 */
#include "engine/store/SaveCode.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <vector>

// Deflate from stb's single-file libraries (the same code in the desktop and the browser
// build, which has no zlib of its own), kept private to this file.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_JPEG
#define STBI_NO_PNG
#define STBI_NO_BMP
#define STBI_NO_PSD
#define STBI_NO_TGA
#define STBI_NO_GIF
#define STBI_NO_HDR
#define STBI_NO_PIC
#define STBI_NO_PNM
#define STBI_SUPPORT_ZLIB
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace engine {

namespace {

// Crockford's base32: no I, L, O or U, so nothing reads as another character.
constexpr std::string_view kAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
// Thirteen digits of 5 bits hold 65 bits, so the first digit carries only the top 4 bits of the
// sum and is never above 'F'.
constexpr int kChecksumChars = 13; // 64 bits

// Expects upper-case input, which Clean provides: a lower-case letter gives -1, as does 'U' or a
// byte outside ASCII.
int DigitOf(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c == 'O') return 0; // read as the digits they look like
    if (c == 'I' || c == 'L') return 1;
    const std::size_t at = kAlphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

std::string ToBase32(const unsigned char* data, std::size_t size) {
    std::string out;
    out.reserve((size * 8 + 4) / 5);
    // The buffer is never cleared: bits already written shift out at the top, and the mask with 31
    // hides those still there. At most 4 bits wait when a byte arrives, so 12 bits are in use at
    // once.
    std::uint32_t buffer = 0;
    int bits = 0;
    for (std::size_t i = 0; i < size; ++i) {
        buffer = (buffer << 8) | data[i];
        bits += 8;
        while (bits >= 5) {
            out.push_back(kAlphabet[(buffer >> (bits - 5)) & 31]);
            bits -= 5;
        }
    }
    // The last 1 to 4 bits are padded with zeros on the right to make a whole digit: the single
    // byte 0xFF gives 31 and then 7 << 2 = 28, written "ZW".
    if (bits > 0) out.push_back(kAlphabet[(buffer << (5 - bits)) & 31]);
    return out;
}

// Returns the position of the first character base32 does not have, or npos.
std::size_t FromBase32(std::string_view text, std::vector<unsigned char>& out) {
    out.clear();
    out.reserve(text.size() * 5 / 8);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int digit = DigitOf(text[i]);
        // What was decoded so far stays in `out`, so a caller must check the result before using
        // the bytes.
        if (digit < 0) return i;
        buffer = (buffer << 5) | static_cast<std::uint32_t>(digit);
        bits += 5;
        if (bits >= 8) {
            out.push_back(static_cast<unsigned char>(buffer >> (bits - 8)));
            bits -= 8;
        }
    }
    // Fewer than 8 bits may remain here and are dropped, being the padding ToBase32 added: "ZW" is
    // 10 bits, which give back 0xFF and leave two zeros.
    return std::string_view::npos;
}

std::string ChecksumText(const unsigned char* data, std::size_t size) {
    // The format number seeds the hash, so equal bytes under another format number get a different
    // checksum.
    const std::uint64_t sum = XXH64(data, size, static_cast<XXH64_hash_t>(SaveCode::kFormat));
    std::string out(kChecksumChars, '0');
    // Filled from the right, lowest 5 bits last, so the text reads from the most significant digit
    // and small sums keep their leading zeros.
    for (int i = kChecksumChars - 1, shift = 0; i >= 0; --i, shift += 5)
        out[static_cast<std::size_t>(i)] = kAlphabet[(sum >> shift) & 31];
    return out;
}

// The code as typed: whitespace (and the invisible spaces apps insert) removed, letters
// upper-cased, typographic dashes back to '-'.
std::string Clean(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Gives 0 past the end of the text. No sequence below contains 0, so one cut off at the
        // end matches nothing and its bytes are copied as they are.
        const auto next = [&](std::size_t k) {
            return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
        };
        if (c == ' ' || (c >= '\t' && c <= '\r')) continue;
        if (c == 0xc2 && next(1) == 0xa0) { // no-break space
            // The loop's own increment steps over one byte, so each branch here skips one less
            // than the length of its sequence.
            ++i;
            continue;
        }
        if (c == 0xef && next(1) == 0xbb && next(2) == 0xbf) { // byte order mark
            i += 2;
            continue;
        }
        if (c == 0xe2 && next(1) == 0x80 && next(2) >= 0x8b && next(2) <= 0x8d) { // zero-width spaces
            i += 2;
            continue;
        }
        if (c == 0xe2 && next(1) == 0x80 && next(2) >= 0x90 && next(2) <= 0x95) { // hyphens and dashes
            out.push_back('-');
            i += 2;
            continue;
        }
        if (c == 0xe2 && next(1) == 0x88 && next(2) == 0x92) { // minus sign
            out.push_back('-');
            i += 2;
            continue;
        }
        out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c));
    }
    return out;
}

// Nine digits at most, so the value fits a 32-bit size and cannot overflow. The test on `end`
// refuses text such as "12A", where from_chars would stop after 12 and still report success.
std::optional<std::size_t> Number(std::string_view text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    std::size_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

SaveCode::Decoded Refuse(SaveCode::Problem problem, std::string message) {
    return {std::nullopt, problem, std::move(message)};
}

} // namespace

std::string SaveCode::Encode(std::string_view bytes) {
    // The limit also keeps the size within the int that the compressor takes.
    if (bytes.size() > kMaxBytes) return {};
    int packedSize = 0;
    // The compressor takes a non-const pointer but only reads through it. Its result is a malloc'd
    // block that this function owns and must free once both texts are made.
    unsigned char* packed =
        stbi_zlib_compress(reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data())),
                           static_cast<int>(bytes.size()), &packedSize, 8);
    if (!packed) return {};
    const std::string payload = ToBase32(packed, static_cast<std::size_t>(packedSize));
    const std::string checksum = ChecksumText(packed, static_cast<std::size_t>(packedSize));
    std::free(packed);
    // The length field counts base32 characters, not bytes, so Decode can tell a cut code before
    // decoding any of it.
    return std::string(kStart) + "-" + std::to_string(kFormat) + "-" + std::to_string(payload.size()) + "-" +
           payload + "-" + checksum + "-" + std::string(kEnd);
}

SaveCode::Decoded SaveCode::Decode(std::string_view text) {
    const std::string clean = Clean(text);
    if (clean.empty()) return Refuse(Problem::Empty, "There is no code to read: copy a save code first.");
    const std::string start = std::string(kStart) + "-";
    // Text before the first start marker is ignored. Whitespace is already gone, so a marker
    // broken across two lines is still found.
    const std::size_t at = clean.find(start);
    if (at == std::string::npos)
        return Refuse(Problem::NoStart, "This is not an Egg Tower save code: its start (EGGSAVE) is missing.");
    std::string_view rest = std::string_view(clean).substr(at + start.size());
    // The fields before the payload: format and length.
    const auto field = [&rest]() -> std::optional<std::string_view> {
        // Each call consumes a field and its dash, so the calls must follow the order of the
        // header: "1-24-ABC" gives "1" and leaves "24-ABC". Without a dash, `rest` stays as it
        // was.
        const std::size_t dash = rest.find('-');
        if (dash == std::string_view::npos) return std::nullopt;
        const std::string_view f = rest.substr(0, dash);
        rest.remove_prefix(dash + 1);
        return f;
    };
    const std::optional<std::string_view> formatText = field();
    if (!formatText) return Refuse(Problem::CutShort, "The code is cut short: it ends inside its header.");
    const std::optional<std::size_t> format = Number(*formatText);
    if (!format) return Refuse(Problem::BadHeader, "The code's header is damaged (its format is not a number).");
    // Tested before the length is read, because the fields after the format number are only known
    // to have this layout in this format.
    if (*format != static_cast<std::size_t>(kFormat))
        return Refuse(Problem::OtherFormat, "This code was made by another version of the game (format " +
                                                std::to_string(*format) + "; this game reads format " +
                                                std::to_string(kFormat) + ").");
    const std::optional<std::string_view> lengthText = field();
    if (!lengthText) return Refuse(Problem::CutShort, "The code is cut short: it ends inside its header.");
    const std::optional<std::size_t> length = Number(*lengthText);
    if (!length) return Refuse(Problem::BadHeader, "The code's header is damaged (its length is not a number).");

    const std::size_t payloadEnd = rest.find('-');
    // When no dash follows, the payload runs to the end of the text, so a code cut inside it can
    // still report how many characters arrived.
    const std::string_view payload = rest.substr(0, payloadEnd);
    const auto cutShort = [&](std::size_t have) {
        return Refuse(Problem::CutShort, "The code is cut short: it holds " + std::to_string(have) + " of its " +
                                             std::to_string(*length) + " characters.");
    };
    if (payload.size() < *length) return cutShort(payload.size());
    if (payload.size() > *length)
        return Refuse(Problem::Changed, "The code was changed: it holds " + std::to_string(payload.size()) +
                                            " characters where its header says " + std::to_string(*length) + ".");
    if (payloadEnd == std::string_view::npos)
        return Refuse(Problem::CutShort, "The code is cut short: its checksum and end (EGGEND) are missing.");
    rest.remove_prefix(payloadEnd + 1);
    const std::size_t checksumEnd = rest.find('-');
    const std::string_view checksum = rest.substr(0, checksumEnd);
    if (checksumEnd == std::string_view::npos) {
        // No dash follows the checksum. Fewer than 13 characters means the cut fell inside it, and
        // "EGG" at its start is taken as the end marker standing in its place; otherwise the
        // checksum is complete and only the end is missing.
        if (checksum.size() < static_cast<std::size_t>(kChecksumChars) || checksum.starts_with("EGG"))
            return Refuse(Problem::CutShort, "The code is cut short: its checksum and end (EGGEND) are missing.");
        return Refuse(Problem::NoEnd, "The code's end (EGGEND) is missing: copy the whole code.");
    }
    // Only the beginning has to match, so text pasted after the end marker is ignored.
    if (!rest.substr(checksumEnd + 1).starts_with(kEnd)) {
        // A partial marker such as "EGG", or nothing at all after the dash, counts as cut short;
        // other text there means the marker is missing.
        if (kEnd.starts_with(rest.substr(checksumEnd + 1)))
            return Refuse(Problem::CutShort, "The code is cut short: its end (EGGEND) is missing.");
        return Refuse(Problem::NoEnd, "The code's end (EGGEND) is missing: copy the whole code.");
    }

    std::vector<unsigned char> packed;
    // The position told to the player starts at 1 and counts within the payload after cleaning, so
    // spaces and line breaks are not included.
    if (const std::size_t bad = FromBase32(payload, packed); bad != std::string_view::npos)
        return Refuse(Problem::BadCharacter, "The code was changed: character " + std::to_string(bad + 1) + " ('" +
                                                 std::string(1, payload[bad]) + "') does not belong in a save code.");
    if (checksum.size() != static_cast<std::size_t>(kChecksumChars) ||
        ChecksumText(packed.data(), packed.size()) != checksum)
        return Refuse(Problem::Changed, "The code was changed: its checksum does not match (a character is different).");

    // One byte more than the limit, so contents of exactly kMaxBytes fit while one byte more is
    // seen as too large. Anything longer does not fit the buffer and makes the decoder return -1.
    std::string bytes(kMaxBytes + 1, '\0');
    const int size = stbi_zlib_decode_buffer(bytes.data(), static_cast<int>(bytes.size()),
                                             reinterpret_cast<const char*>(packed.data()),
                                             static_cast<int>(packed.size()));
    if (size < 0 || static_cast<std::size_t>(size) > kMaxBytes)
        return Refuse(Problem::Damaged, "The code's contents are damaged and cannot be unpacked.");
    bytes.resize(static_cast<std::size_t>(size));
    return {std::move(bytes), Problem::None, {}};
}

} // namespace engine
