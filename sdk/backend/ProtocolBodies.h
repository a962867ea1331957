// The wire protocol between the game's backend clients and eggtower-server: its
// limits, paths and login kinds, and one plain struct per request and answer body.
// Their JSON form is in Protocol.h; a header that only passes bodies along includes
// this one, so its includers do not compile the JSON library's code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sdk::protocol {

// Limits both sides keep.
inline constexpr std::size_t MaxBodyBytes = 64 * 1024;
inline constexpr std::size_t MaxEventsPerBatch = 500;
inline constexpr std::size_t MaxLoginIdBytes = 128;
inline constexpr std::size_t MaxEventIdBytes = 64;
inline constexpr std::size_t MaxSaveKeyBytes = 128;
inline constexpr std::size_t MaxSaveEntries = 2000;
inline constexpr int KeptSaveRevisions = 20;

// Paths and the header that carries the session token ("Authorization: Bearer <token>").
inline constexpr const char* LoginPath = "/v1/login";
inline constexpr const char* TimePath = "/v1/time";
inline constexpr const char* EventsPath = "/v1/events";
inline constexpr const char* SavePath = "/v1/save";
inline constexpr const char* HealthPath = "/healthz";
inline constexpr std::string_view BearerPrefix = "Bearer ";

// Login kinds: a device identifier of each platform, or a custom identifier.
inline constexpr std::string_view AndroidKind = "android";
inline constexpr std::string_view IOSKind = "ios";
inline constexpr std::string_view CustomKind = "custom";

// 1 to MaxEventIdBytes bytes of valid UTF-8 with no control character (C0, DEL or C1):
// the analytics event identifiers a sink accepts.
inline bool IsWellFormedEventId(std::string_view id) {
    if (id.empty() || id.size() > MaxEventIdBytes) return false;
    std::size_t i = 0;
    while (i < id.size()) {
        const auto lead = static_cast<unsigned char>(id[i]);
        std::uint32_t code = 0;
        std::size_t length = 0;
        if (lead < 0x80) {
            code = lead;
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            code = lead & 0x1Fu;
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            code = lead & 0x0Fu;
            length = 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            code = lead & 0x07u;
            length = 4;
        } else {
            return false; // stray continuation byte, overlong lead or beyond U+10FFFF
        }
        if (i + length > id.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(id[i + k]);
            if ((next & 0xC0u) != 0x80u) return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and code points past the Unicode range.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return false;
        i += length;
    }
    return true;
}

// A login, device or save key identifier: 1 to maxBytes bytes, no control byte.
inline bool IsPlainId(std::string_view id, std::size_t maxBytes) {
    if (id.empty() || id.size() > maxBytes) return false;
    for (const char c : id) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

// POST /v1/login
struct LoginRequest {
    std::string kind = std::string(CustomKind); // "android", "ios" or "custom"
    std::string id;                             // the device's or the custom identifier
    std::string titleId;                        // may be empty for a custom login
    bool createAccount = true;
};

struct LoginResponse {
    std::string playerId;
    std::string sessionToken;   // 64 hex digits; send as "Authorization: Bearer <token>"
    std::int64_t serverTimeMs = 0;
    std::int64_t expiresInSeconds = 0;
};

// GET /v1/time
struct TimeResponse {
    std::int64_t serverTimeMs = 0; // milliseconds since 1970-01-01 00:00:00 UTC
};

// POST /v1/events
struct Event {
    std::string id;
    std::optional<float> value;
    std::int64_t timeMs = 0; // when the game raised it, on the game's clock
};

struct EventsRequest {
    std::vector<Event> events;
};

struct EventsResponse {
    std::int64_t accepted = 0;
};

// GET and PUT /v1/save: the preferences store's entries, each typed as the store types
// it, with the revision the server numbered them by (0: nothing saved yet).
using SaveValue = std::variant<std::int32_t, double, bool>;
using SaveData = std::map<std::string, SaveValue, std::less<>>;

struct SaveState {
    std::int64_t revision = 0;
    SaveData data;
};

struct SavePutRequest {
    std::int64_t baseRevision = 0; // the revision this save grew from (0: the first)
    SaveData data;
};

struct SavePutResponse {
    std::int64_t revision = 0;
};

// Every 4xx and 5xx answer. A refused save (409) also names the server's revision.
struct ErrorResponse {
    std::string error;
    std::optional<std::int64_t> revision;
};

} // namespace sdk::protocol
