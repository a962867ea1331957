#include "game/core/BigNumbers.h"

#include "engine/app/Locale.h"
#include "engine/math/BitCast.h"
#include "engine/text/NumberChars.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace game {

namespace {

__extension__ using UInt128 = unsigned __int128;

// Suffix i stands for the factor 1000^i.
constexpr std::array<std::string_view, 62> kSuffixes = {
    "",     "K",    "M",    "B",    "T",    "Qa",   "Qt",   "Sx",   "Sp",   "Oc",   "Nn",   "Dc",   "UDc",
    "DDc",  "TDc",  "QaDc", "QtDc", "SxDc", "SpDc", "ODc",  "NDc",  "Vi",   "UVi",  "DVi",  "TVi",  "QaVi",
    "QtVi", "SxVi", "SpVi", "OcVi", "NnVi", "Tg",   "UTg",  "DTg",  "TTg",  "QaTg", "QtTg", "SxTg", "SpTg",
    "OcTg", "NnTg", "Qd",   "UQd",  "DQd",  "TQd",  "QaQd", "QtQd", "SxQd", "SpQd", "OcQd", "NnQd", "Qq",
    "UQq",  "DQq",  "TQq",  "QaQq", "QtQq", "SxQq", "SpQq", "OcQq", "NnQq", "Sg"};
constexpr int kLastSuffix = static_cast<int>(kSuffixes.size()) - 1;

// 1000^-i, each the double nearest to it.
constexpr std::array<double, 62> kInvPow1000 = {
    1e-0,   1e-3,   1e-6,   1e-9,   1e-12,  1e-15,  1e-18,  1e-21,  1e-24,  1e-27,  1e-30,  1e-33,  1e-36,
    1e-39,  1e-42,  1e-45,  1e-48,  1e-51,  1e-54,  1e-57,  1e-60,  1e-63,  1e-66,  1e-69,  1e-72,  1e-75,
    1e-78,  1e-81,  1e-84,  1e-87,  1e-90,  1e-93,  1e-96,  1e-99,  1e-102, 1e-105, 1e-108, 1e-111, 1e-114,
    1e-117, 1e-120, 1e-123, 1e-126, 1e-129, 1e-132, 1e-135, 1e-138, 1e-141, 1e-144, 1e-147, 1e-150, 1e-153,
    1e-156, 1e-159, 1e-162, 1e-165, 1e-168, 1e-171, 1e-174, 1e-177, 1e-180, 1e-183};

// 10^j for j = -4 ... 15, offset by 4. Each negative power's nearest double lies above the power, so
// `a >= kPow10[j + 4]` holds exactly when a >= 10^j.
constexpr std::array<double, 20> kPow10 = {1e-4, 1e-3, 1e-2, 1e-1, 1e0,  1e1,  1e2,  1e3,  1e4,  1e5,
                                           1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

constexpr std::array<std::uint64_t, 20> kPow10Int = {1ull,
                                                     10ull,
                                                     100ull,
                                                     1000ull,
                                                     10000ull,
                                                     100000ull,
                                                     1000000ull,
                                                     10000000ull,
                                                     100000000ull,
                                                     1000000000ull,
                                                     10000000000ull,
                                                     100000000000ull,
                                                     1000000000000ull,
                                                     10000000000000ull,
                                                     100000000000000ull,
                                                     1000000000000000ull,
                                                     10000000000000000ull,
                                                     100000000000000000ull,
                                                     1000000000000000000ull,
                                                     10000000000000000000ull};

// Long enough for any double written in full (309 digits), a sign, separators and a suffix.
constexpr std::size_t kBufferSize = 448;

// The quotient of the fast path may differ from the repeated divisions by one rounding per division
// (at most 61 of them, about 7e-15 relative). Quotients this close to 1 or 1000 could change the
// number of divisions, so they take the exact path.
constexpr double kFastLow = 1.0 + 1e-13;
constexpr double kFastHigh = 1000.0 * (1.0 - 1e-13);
// The same error in units of the last of the 15 significant digits (below 10^15) is under 8; a
// quotient within this many units of a rounding boundary takes the exact path.
constexpr std::uint64_t kBoundaryTolerance = 64;

struct Decomposed {
    std::uint64_t mantissa; // with the implicit bit
    int exponent;           // value = mantissa * 2^exponent
};

// a must be a positive normal double.
Decomposed Decompose(double a) {
    const auto bits = engine::BitCast<std::uint64_t>(a);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    return {(bits & ((1ull << 52) - 1)) | (1ull << 52), biased - 1075};
}

// round(a * 100) of the 15-significant-digit form of a, halves away from zero, for a in
// [0.001, 10^15). With a tolerance, answers false instead when the exact a * 10^k lies within
// `tolerance` units of a place where that result changes.
bool RoundToHundredths(double a, std::uint64_t& hundredths, std::uint64_t tolerance) {
    const Decomposed d = Decompose(a);
    // Decimal exponent: floor(log10(a)); 1233 / 4096 is just below log10(2).
    int e10 = ((d.exponent + 52) * 1233) >> 12;
    while (e10 < 14 && a >= kPow10[e10 + 5])
        ++e10;
    while (e10 > -4 && a < kPow10[e10 + 4])
        --e10;
    const int k = 14 - e10;        // a * 10^k has 15 digits before the point; 0 <= k <= 17
    const int shift = -d.exponent; // 3 ... 62 in this range
    const UInt128 scaled = static_cast<UInt128>(d.mantissa) * kPow10Int[k];
    const auto whole = static_cast<std::uint64_t>(scaled >> shift);
    const UInt128 rest = scaled & ((static_cast<UInt128>(1) << shift) - 1);
    const UInt128 half = static_cast<UInt128>(1) << (shift - 1);
    // The 15 digits, correctly rounded (halves to even).
    const std::uint64_t digits = whole + ((rest > half || (rest == half && (whole & 1))) ? 1 : 0);
    if (k <= 2) {
        hundredths = digits * kPow10Int[2 - k];
        return true;
    }
    const std::uint64_t unit = kPow10Int[k - 2];
    if (tolerance != 0) {
        const std::uint64_t position = (whole + unit / 2) % unit;
        if (position < tolerance || position > unit - tolerance) return false;
    }
    hundredths = (digits + unit / 2) / unit;
    return true;
}

char* Append(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// Hundredths as "12", "12.5" or "12.34", then the suffix.
std::string Compose(std::uint64_t hundredths, bool negative, char separator, std::string_view suffix) {
    char buffer[64];
    char* out = buffer;
    if (negative && hundredths != 0) *out++ = '-';
    out = std::to_chars(out, buffer + sizeof(buffer), hundredths / 100).ptr;
    const auto fraction = static_cast<unsigned>(hundredths % 100);
    if (fraction != 0) {
        *out++ = separator;
        *out++ = static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0) *out++ = static_cast<char>('0' + fraction % 10);
    }
    out = Append(out, suffix);
    return std::string(buffer, out);
}

std::string NonFinite(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Inf" : "Inf";
}

// Values from 1000 times the last suffix's factor on, and every value from 1000 on in the
// player's scientific notation: "1.23e190", "1.5e3", at most two decimals.
constexpr double kPastLastSuffix = 1e186;

std::string Scientific(double value, char separator) {
    char buffer[32];
    const char* end = engine::WriteScientific(buffer, value, 2);
    const std::string_view text(buffer, end - buffer); // -d.dde+XXX
    const std::size_t e = text.find('e');
    std::string_view mantissa = text.substr(0, e);
    while (mantissa.back() == '0') mantissa.remove_suffix(1);
    if (mantissa.back() == '.') mantissa.remove_suffix(1);
    std::string out(mantissa);
    if (const std::size_t point = out.find('.'); point != std::string::npos) out[point] = separator;
    out += 'e';
    // The exponent without its sign and leading zeros ("e+03" -> "e3"); the values written
    // here are at least 1000, so it is never negative.
    std::string_view exponent = text.substr(e + 2);
    while (exponent.size() > 1 && exponent.front() == '0') exponent.remove_prefix(1);
    out += exponent;
    return out;
}

// Any finite value with at most two decimals and the suffix.
std::string TwoDecimals(double value, std::string_view suffix, char separator) {
    const bool negative = value < 0;
    const double a = std::fabs(value);
    if (a < 0.001) return Compose(0, false, separator, suffix); // even 15 digits round to 0.00
    if (a < 1e15) {
        std::uint64_t hundredths = 0;
        RoundToHundredths(a, hundredths, 0);
        return Compose(hundredths, negative, separator, suffix);
    }
    // At least 16 integer digits: the first 15 significant digits, then zeros; no decimals.
    char scientific[32];
    const char* scientificEnd = engine::WriteScientific(scientific, a, 14); // d.dddddddddddddde+XXX
    const char* exponentText =
        static_cast<const char*>(std::memchr(scientific, 'e', scientificEnd - scientific));
    int exponent = 0;
    std::from_chars(exponentText + 2, scientificEnd, exponent);
    char buffer[kBufferSize];
    char* out = buffer;
    if (negative) *out++ = '-';
    *out++ = scientific[0];
    out = Append(out, std::string_view(scientific + 2, 14));
    std::memset(out, '0', exponent - 14);
    out += exponent - 14;
    out = Append(out, suffix);
    return std::string(buffer, out);
}

// Writes `digits` with `separator` between groups of three.
char* AppendGrouped(char* out, std::string_view digits, char separator) {
    std::size_t head = digits.size() % 3;
    if (head == 0) head = 3;
    out = Append(out, digits.substr(0, head));
    for (std::size_t i = head; i < digits.size(); i += 3) {
        *out++ = separator;
        out = Append(out, digits.substr(i, 3));
    }
    return out;
}

std::string GroupedInteger(std::uint64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
    char buffer[40];
    char* out = AppendGrouped(buffer, std::string_view(digits, end - digits), ',');
    return std::string(buffer, out);
}

// The thousands loop shared by the integer variants: q = value / 1000 until value was at most 999,999.
template <typename T> std::string WithSuffix(T value) {
    int i = 0;
    T quotient = 0;
    for (;;) {
        quotient = value / 1000;
        ++i;
        if (value <= 999999) break;
        value = quotient;
    }
    char buffer[32];
    char* out = std::to_chars(buffer, buffer + sizeof(buffer), quotient).ptr;
    out = Append(out, kSuffixes[i]);
    return std::string(buffer, out);
}

} // namespace

BigNumbers::Notation BigNumbers::s_notation = BigNumbers::Notation::Suffixes;

void BigNumbers::SetNotation(Notation notation) {
    s_notation = notation;
}

std::string BigNumbers::Get(double value, double minValue) {
    if (value <= -kPastLastSuffix && std::isfinite(value))
        return Scientific(value, engine::CurrentLocale().decimalSeparator);
    if (value < minValue) return Grouped(value, 0, ',', '.');
    if (!std::isfinite(value)) return NonFinite(value);
    const char separator = engine::CurrentLocale().decimalSeparator;
    if (value < 1000.0) return TwoDecimals(value, kSuffixes[0], separator);
    if (s_notation == Notation::Scientific) return Scientific(value, separator);

    // Fast path: one multiplication instead of up to 60 dependent divisions. It is taken only when
    // its quotient is far enough from every boundary that the divisions would give the same text.
    int i = ((Decompose(value).exponent + 52) * 1233 >> 12) / 3; // never above the true count
    if (i < kLastSuffix) {
        double quotient = value * kInvPow1000[i];
        if (quotient >= 1000.0 && i + 1 < kLastSuffix) {
            ++i;
            quotient = value * kInvPow1000[i];
        }
        std::uint64_t hundredths = 0;
        if (quotient > kFastLow && quotient < kFastHigh &&
            RoundToHundredths(quotient, hundredths, kBoundaryTolerance)) {
            return Compose(hundredths, false, separator, kSuffixes[i]);
        }
    }

    const double whole = value;
    i = 0;
    while (value >= 1000.0 && i < kLastSuffix) {
        value /= 1000.0;
        ++i;
    }
    if (value >= 1000.0) return Scientific(whole, separator); // past the last suffix
    return TwoDecimals(value, kSuffixes[i], separator);
}

std::string BigNumbers::Get(std::uint64_t value) {
    if (value <= 999999) return GroupedInteger(value);
    return WithSuffix(value);
}

std::string BigNumbers::Get(std::int32_t value) {
    if (value < 1000) {
        char buffer[16];
        char* out = std::to_chars(buffer, buffer + sizeof(buffer), value).ptr;
        return std::string(buffer, out);
    }
    return WithSuffix(value);
}

std::string BigNumbers::Get(std::uint32_t value) {
    if (value < 1000) {
        char buffer[16];
        char* out = std::to_chars(buffer, buffer + sizeof(buffer), value).ptr;
        return std::string(buffer, out);
    }
    return WithSuffix(value);
}

std::string BigNumbers::Grouped(double value, int decimals, char groupSeparator, char decimalSeparator) {
    if (!std::isfinite(value)) return NonFinite(value);
    if (decimals < 0) decimals = 0;
    if (decimals > 3) decimals = 3;
    const double a = std::fabs(value);
    char digits[kBufferSize];
    char* end = digits;
    bool zero = false;
    if (a >= 0x1p52) {
        // Already whole: every digit of the exact value, then zero decimals.
        end = engine::WriteFixed(digits, a, 0);
        std::memset(end, '0', decimals);
        end += decimals;
    } else {
        std::uint64_t scaled = 0; // a * 10^decimals, halves away from zero
        if (a >= 0x1p-20) {
            const Decomposed d = Decompose(a);
            const int shift = -d.exponent; // 1 ... 72
            const UInt128 exact = static_cast<UInt128>(d.mantissa) * kPow10Int[decimals];
            scaled = static_cast<std::uint64_t>((exact + (static_cast<UInt128>(1) << (shift - 1))) >> shift);
        }
        zero = scaled == 0;
        // Left-pad so that there is at least one digit before the decimals.
        char raw[32];
        const auto rawEnd = std::to_chars(raw, raw + sizeof(raw), scaled).ptr;
        const auto length = static_cast<int>(rawEnd - raw);
        for (int pad = decimals + 1 - length; pad > 0; --pad)
            *end++ = '0';
        end = Append(end, std::string_view(raw, length));
    }
    const std::string_view all(digits, end - digits);
    char buffer[kBufferSize + kBufferSize / 3];
    char* out = buffer;
    if (value < 0 && !zero) *out++ = '-';
    out = AppendGrouped(out, all.substr(0, all.size() - decimals), groupSeparator);
    if (decimals > 0) {
        *out++ = decimalSeparator;
        out = Append(out, all.substr(all.size() - decimals));
    }
    return std::string(buffer, out);
}

} // namespace game
