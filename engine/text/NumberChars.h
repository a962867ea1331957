// Floating-point numbers to text and back, the same bytes on every target: the
// desktop's and the browser's standard libraries differ here (the browser's has no
// floating-point to_chars at all), so both go through libfmt and fast_float. Each
// writer returns the end of what it wrote; the buffer must hold the whole text.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

// The shortest text that reads back as the same value, e.g. "3", "1.5", "1e+20".
char* WriteShortest(char* out, double value);
char* WriteShortest(char* out, float value);
// All the digits of the value rounded to `decimals` places (halves to even), "-" below zero.
char* WriteFixed(char* out, double value, int decimals);
// d.ddd...e+XX with `decimals` digits after the point, as printf's %.*e writes it.
char* WriteScientific(char* out, double value, int decimals);

// The double that the decimal text denotes, correctly rounded; nothing unless the
// whole text is a number.
std::optional<double> ParseDouble(std::string_view text);

} // namespace engine
