/*
 * Formats numbers with fmt straight into the caller's buffer, adding no terminating zero, and
 * parses them back with fast_float.
 */
#include "engine/text/NumberChars.h"

#include <fast_float/fast_float.h>
#include <fmt/format.h>

namespace engine {

char* WriteShortest(char* out, double value) {
    return fmt::format_to(out, "{}", value);
}

// Widened to double, 0.1f would come out as "0.10000000149011612" instead of "0.1".
char* WriteShortest(char* out, float value) {
    return fmt::format_to(out, "{}", value);
}

char* WriteFixed(char* out, double value, int decimals) {
    return fmt::format_to(out, "{:.{}f}", value, decimals);
}

char* WriteScientific(char* out, double value, int decimals) {
    return fmt::format_to(out, "{:.{}e}", value, decimals);
}

std::optional<double> ParseDouble(std::string_view text) {
    double value = 0;
    const auto result = fast_float::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing stops at the first unusable character, so "1.5x" yields 1.5 without an error; the
    // end check rejects it.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace engine
