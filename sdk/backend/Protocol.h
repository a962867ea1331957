// The wire protocol between the game's backend clients and eggtower-server: HTTP/1.1
// with JSON bodies under /v1. The JSON form of each request and answer body (the
// bodies themselves: ProtocolBodies.h); the readers check every field and say in a few
// words what is wrong, so the server can answer 400 with that reason and a client can
// treat a garbled answer as a failure. Header-only (nlohmann-json): the server includes
// it and nothing else of the game.
#pragma once

#include "sdk/backend/ProtocolBodies.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sdk::protocol {

using Json = nlohmann::json;

// --- JSON -------------------------------------------------------------------------

namespace detail {

// Sets the reason and returns false, so a reader can write `return Fail(...)` or end a condition
// with `|| Fail(...)`.
inline bool Fail(std::string& error, std::string text) {
    error = std::move(text);
    return false;
}

// The pointer refers into `object` and is good only while that value lives unchanged. nullptr
// means the name is absent; a field holding JSON null is still found and then fails its reader's
// type check.
inline const Json* Field(const Json& object, const char* name) {
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

// When an optional field is absent, `out` keeps the value it had, so the struct's default stands.
// A field that is present with the wrong type fails even when it is optional.
inline bool ReadString(const Json& object, const char* name, std::string& out, std::string& error,
                       bool required = true) {
    const Json* field = Field(object, name);
    if (!field) return required ? Fail(error, std::string(name) + " missing") : true;
    if (!field->is_string()) return Fail(error, std::string(name) + " must be a string");
    out = field->get<std::string>();
    return true;
}

// Both bounds are inclusive, and `max` must not be negative because it is also compared as
// unsigned. A number written 3.0 is refused, since the library holds it as floating point. `out`
// can already be overwritten when the range check fails, so it means nothing after false.
inline bool ReadInt(const Json& object, const char* name, std::int64_t& out, std::string& error, std::int64_t min,
                    std::int64_t max) {
    const Json* field = Field(object, name);
    if (!field) return Fail(error, std::string(name) + " missing");
    if (!field->is_number_integer()) return Fail(error, std::string(name) + " must be an integer");
    // The library keeps non-negative integers it parses as unsigned 64-bit. Checking against `max`
    // before the cast matters: 18446744073709551615 would turn into -1 and be judged as a negative
    // number.
    if (field->is_number_unsigned()) {
        const auto value = field->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(max)) return Fail(error, std::string(name) + " out of range");
        out = static_cast<std::int64_t>(value);
    } else {
        out = field->get<std::int64_t>();
    }
    if (out < min || out > max) return Fail(error, std::string(name) + " out of range");
    return true;
}

inline bool ReadObject(const Json& json, std::string& error) {
    return json.is_object() ? true : Fail(error, "body must be a JSON object");
}

inline constexpr std::int64_t MaxTimeMs = 253402300799999; // 9999-12-31 23:59:59.999

} // namespace detail

// A braced list of pairs that each start with a string becomes a JSON object, not an array. The
// names must match those the reader below looks up.
inline Json ToJson(const LoginRequest& r) {
    return {{"kind", r.kind}, {"id", r.id}, {"titleId", r.titleId}, {"createAccount", r.createAccount}};
}

// Stops at the first problem, so `error` names one fault and `r` may be partly filled after false.
// Absent titleId and createAccount leave what `r` held, which is empty and true for a fresh
// request.
inline bool FromJson(const Json& j, LoginRequest& r, std::string& error) {
    using namespace detail;
    if (!ReadObject(j, error) || !ReadString(j, "kind", r.kind, error) || !ReadString(j, "id", r.id, error) ||
        !ReadString(j, "titleId", r.titleId, error, false))
        return false;
    if (r.kind != AndroidKind && r.kind != IOSKind && r.kind != CustomKind)
        return Fail(error, "kind must be android, ios or custom");
    // The limit counts bytes, not characters. The 128 in these texts is written by hand and has to
    // follow MaxLoginIdBytes if that changes.
    if (!IsPlainId(r.id, MaxLoginIdBytes)) return Fail(error, "id must be 1 to 128 bytes, no control characters");
    // IsPlainId refuses an empty string, so an empty titleId skips it here; the next check decides
    // whether it may be empty.
    if (!r.titleId.empty() && !IsPlainId(r.titleId, MaxLoginIdBytes))
        return Fail(error, "titleId must be up to 128 bytes, no control characters");
    if (r.kind != CustomKind && r.titleId.empty()) return Fail(error, "titleId missing");
    if (const Json* create = Field(j, "createAccount")) {
        if (!create->is_boolean()) return Fail(error, "createAccount must be true or false");
        r.createAccount = create->get<bool>();
    }
    return true;
}

inline Json ToJson(const LoginResponse& r) {
    return {{"playerId", r.playerId},
            {"sessionToken", r.sessionToken},
            {"serverTimeMs", r.serverTimeMs},
            {"expiresInSeconds", r.expiresInSeconds}};
}

// The chain ends at the first reader that fails, which keeps that reader's reason in `error`. The
// last operand adds a rule of its own: a login answer without a token is a failure.
inline bool FromJson(const Json& j, LoginResponse& r, std::string& error) {
    using namespace detail;
    return ReadObject(j, error) && ReadString(j, "playerId", r.playerId, error) &&
           ReadString(j, "sessionToken", r.sessionToken, error) &&
           ReadInt(j, "serverTimeMs", r.serverTimeMs, error, 0, MaxTimeMs) &&
           ReadInt(j, "expiresInSeconds", r.expiresInSeconds, error, 0, std::numeric_limits<std::int32_t>::max()) &&
           (!r.sessionToken.empty() || Fail(error, "sessionToken empty"));
}

inline Json ToJson(const TimeResponse& r) { return {{"serverTimeMs", r.serverTimeMs}}; }

inline bool FromJson(const Json& j, TimeResponse& r, std::string& error) {
    using namespace detail;
    return ReadObject(j, error) && ReadInt(j, "serverTimeMs", r.serverTimeMs, error, 0, MaxTimeMs);
}

// A missing value is left out instead of written as null, because the reader would refuse null as
// not a number.
inline Json ToJson(const Event& e) {
    Json j = {{"id", e.id}, {"timeMs", e.timeMs}};
    if (e.value) j["value"] = *e.value;
    return j;
}

inline Json ToJson(const EventsRequest& r) {
    // Starting from an explicit array makes an empty batch come out as [], where a default Json
    // would be null.
    Json events = Json::array();
    for (const Event& e : r.events)
        events.push_back(ToJson(e));
    return {{"events", std::move(events)}};
}

// One bad event refuses the whole batch. `r.events` then still holds the events read before it, so
// callers must not use it after false.
inline bool FromJson(const Json& j, EventsRequest& r, std::string& error) {
    using namespace detail;
    if (!ReadObject(j, error)) return false;
    const Json* events = Field(j, "events");
    if (!events || !events->is_array()) return Fail(error, "events must be an array");
    if (events->empty()) return Fail(error, "events empty");
    // Checked before the reserve below, so the sender's count can't make it set aside room for
    // more than MaxEventsPerBatch events.
    if (events->size() > MaxEventsPerBatch) return Fail(error, "more than 500 events");
    r.events.clear();
    r.events.reserve(events->size());
    for (const Json& item : *events) {
        // A fresh Event each round keeps `value` empty for an item without one, instead of
        // carrying over the previous item's.
        Event e;
        if (!item.is_object()) return Fail(error, "each event must be an object");
        if (!ReadString(item, "id", e.id, error)) return false;
        if (!IsWellFormedEventId(e.id)) return Fail(error, "event id must be 1 to 64 bytes of UTF-8, no control characters");
        if (!ReadInt(item, "timeMs", e.timeMs, error, 0, MaxTimeMs)) return false;
        if (const Json* value = Field(item, "value")) {
            if (!value->is_number()) return Fail(error, "event value must be a number");
            // The range is tested as a double, before narrowing: 1e39 is a finite double but lies
            // beyond the largest float, about 3.4e38, and converting it would be undefined
            // behaviour.
            const double v = value->get<double>();
            if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
                return Fail(error, "event value out of range");
            e.value = static_cast<float>(v);
        }
        r.events.push_back(std::move(e));
    }
    return true;
}

inline Json ToJson(const EventsResponse& r) { return {{"accepted", r.accepted}}; }

inline bool FromJson(const Json& j, EventsResponse& r, std::string& error) {
    using namespace detail;
    return ReadObject(j, error) &&
           ReadInt(j, "accepted", r.accepted, error, 0, static_cast<std::int64_t>(MaxEventsPerBatch));
}

// A save's entries: {"<key>": {"i": 3}, "<key>": {"d": 1.5}, "<key>": {"b": true}}.
inline Json ToJson(const SaveData& data) {
    // An empty save must be written as {}, since the reader refuses null.
    Json j = Json::object();
    for (const auto& [key, value] : data) {
        // The one-letter tag keeps the stored type, so an integer 3 and a double 3.0 come back as
        // what they were.
        if (const auto* i = std::get_if<std::int32_t>(&value)) j[key] = {{"i", *i}};
        else if (const auto* d = std::get_if<double>(&value)) j[key] = {{"d", *d}};
        else j[key] = {{"b", std::get<bool>(value)}};
    }
    return j;
}

// Replaces the content of `data` instead of merging into it. A failure midway leaves the entries
// read so far, so the result counts only after true.
inline bool FromJson(const Json& j, SaveData& data, std::string& error) {
    using namespace detail;
    if (!j.is_object()) return Fail(error, "data must be an object");
    if (j.size() > MaxSaveEntries) return Fail(error, "data has too many entries");
    data.clear();
    for (const auto& [key, entry] : j.items()) {
        if (!IsPlainId(key, MaxSaveKeyBytes)) return Fail(error, "data key must be 1 to 128 bytes, no control characters");
        // Exactly one member is required, which also makes it valid to dereference begin() below.
        if (!entry.is_object() || entry.size() != 1) return Fail(error, "data entry must be {\"i\"|\"d\"|\"b\": value}");
        // The iterator itself: items() hands out views that die with the statement.
        const auto only = entry.begin();
        const std::string& type = only.key();
        const Json& value = only.value();
        if (type == "i" && value.is_number_integer()) {
            // Large unsigned values are capped at 4294967295 before the cast. That is still above
            // the int32 maximum, so the next check refuses them; uncapped, 18446744073709551615
            // would become -1 and pass.
            const auto v = value.is_number_unsigned()
                               ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                                     value.get<std::uint64_t>(), std::numeric_limits<std::uint32_t>::max()))
                               : value.get<std::int64_t>();
            if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
                return Fail(error, "data integer out of range");
            data.emplace(key, static_cast<std::int32_t>(v));
        } else if (type == "d" && value.is_number()) {
            // Any JSON number is accepted here, so {"d": 3} is stored as the double 3.0. The
            // reverse, {"i": 3.0}, is not an integer and ends in the error below.
            const double v = value.get<double>();
            if (!std::isfinite(v)) return Fail(error, "data number not finite");
            data.emplace(key, v);
        } else if (type == "b" && value.is_boolean()) {
            data.emplace(key, value.get<bool>());
        } else {
            return Fail(error, "data entry must be {\"i\"|\"d\"|\"b\": value}");
        }
    }
    return true;
}

inline Json ToJson(const SaveState& s) { return {{"revision", s.revision}, {"data", ToJson(s.data)}}; }

// Revision 0 is valid and stands for nothing saved yet, but the data field is required even then
// and may be {}.
inline bool FromJson(const Json& j, SaveState& s, std::string& error) {
    using namespace detail;
    if (!ReadObject(j, error) || !ReadInt(j, "revision", s.revision, error, 0, std::numeric_limits<std::int64_t>::max()))
        return false;
    const Json* data = Field(j, "data");
    if (!data) return Fail(error, "data missing");
    return FromJson(*data, s.data, error);
}

inline Json ToJson(const SavePutRequest& r) { return {{"baseRevision", r.baseRevision}, {"data", ToJson(r.data)}}; }

// The upper bound is one below the int64 maximum, so baseRevision + 1 still fits the type.
inline bool FromJson(const Json& j, SavePutRequest& r, std::string& error) {
    using namespace detail;
    if (!ReadObject(j, error) ||
        !ReadInt(j, "baseRevision", r.baseRevision, error, 0, std::numeric_limits<std::int64_t>::max() - 1))
        return false;
    const Json* data = Field(j, "data");
    if (!data) return Fail(error, "data missing");
    return FromJson(*data, r.data, error);
}

inline Json ToJson(const SavePutResponse& r) { return {{"revision", r.revision}}; }

// The minimum is 1 because 0 means nothing is saved, which can't be true after an accepted save.
inline bool FromJson(const Json& j, SavePutResponse& r, std::string& error) {
    using namespace detail;
    return ReadObject(j, error) && ReadInt(j, "revision", r.revision, error, 1, std::numeric_limits<std::int64_t>::max());
}

inline Json ToJson(const ErrorResponse& r) {
    Json j = {{"error", r.error}};
    if (r.revision) j["revision"] = *r.revision;
    return j;
}

inline bool FromJson(const Json& j, ErrorResponse& r, std::string& error) {
    using namespace detail;
    if (!ReadObject(j, error) || !ReadString(j, "error", r.error, error)) return false;
    if (Field(j, "revision")) {
        // ReadInt needs a plain integer to write to; the optional is set only once the value has
        // passed its check.
        std::int64_t revision = 0;
        if (!ReadInt(j, "revision", revision, error, 0, std::numeric_limits<std::int64_t>::max())) return false;
        r.revision = revision;
    }
    return true;
}

// Parses text into T; on failure `error` says why (bad JSON included). Never throws.
template <typename T> bool Parse(std::string_view text, T& out, std::string& error) {
    // The false turns exceptions off: malformed text gives a discarded value, which the next line
    // turns into an ordinary failure.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) return detail::Fail(error, "body is not JSON");
    return FromJson(j, out, error);
}

// The JSON text of a body.
template <typename T> std::string Dump(const T& body) {
    // Writes one line and leaves UTF-8 unescaped. IsPlainId does not check UTF-8, so an id may
    // hold invalid bytes; `replace` writes U+FFFD for them where the default handler would throw.
    return ToJson(body).dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace sdk::protocol
