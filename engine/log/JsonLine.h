// One JSON value as one line of text, for the files and dumps that tools read back (the
// analytics file, the scenario runner's dumps). Objects keep their keys in the order they
// were written; bytes of a string that are not valid UTF-8 come out as U+FFFD, so a line
// is always valid JSON; NaN and the infinities come out as null.
#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <string>

namespace engine {

using Json = nlohmann::ordered_json;

inline std::string JsonLine(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A number that has no fraction is written without one ("3", not "3.0"), as readers of
// hand-written JSON expect; anything else keeps its shortest exact form.
inline Json JsonNumber(double value) {
    constexpr double kExactIntegers = 9007199254740992.0; // 2^53
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < kExactIntegers)
        return static_cast<std::int64_t>(value);
    return value;
}

} // namespace engine
