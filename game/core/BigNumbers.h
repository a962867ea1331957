// The short number texts of every amount on screen: 1.23M for 1,234,567, 12.5K, 999,999.
// The suffix table is a constant built at compile time; the one state is the player's notation.
#pragma once

#include <cstdint>
#include <string>

namespace game {

class BigNumbers {
public:
    // The formatter of the game's labels.
    // - value < minValue: the whole number nearest to value (halves away from zero), grouped by three
    //   with "," whatever the locale: 1234567.6 -> "1,234,568". A result of zero never has a minus sign
    //   (-0.4 -> "0"); a negative value keeps its sign (-1234567 -> "-1,234,567").
    // - otherwise value is divided by 1000 (one double division at a time) while it is at least 1000, and
    //   the quotient is written with at most two decimals followed by the suffix of the number of
    //   divisions: 1234567 -> "1.23M". The suffix is chosen before rounding, so 999,999,999 -> "1000M".
    //   Decimals: the quotient is first rounded to 15 significant digits and those digits are then
    //   rounded to two decimals, halves away from zero; trailing zeros and a bare separator are dropped.
    //   So 1.005 (stored as 1.00499999999999989...) -> "1.01" and 2.675 -> "2.68". The separator is
    //   engine::CurrentLocale().decimalSeparator; there is no group separator.
    //   A negative value reaches this branch only when minValue is below it; it is then written as it
    //   is, with no division ("-1500"). A quotient that rounds to zero has no minus sign.
    // Values the table does not cover:
    // - NaN -> "NaN", +infinity -> "Inf", -infinity -> "-Inf".
    // - 10^186 and above: the division stops at the last suffix, "Sg" (10^183), and the quotient keeps
    //   all its integer digits (15 significant ones, then zeros): 10^186 -> "1000Sg",
    //   10^300 -> "1" followed by 117 zeros and "Sg". The call stays bounded (at most 61 divisions).
    static std::string Get(double value, double minValue);

    // The player's choice for amounts of 1000 and more in Get(double, minValue): the suffixes
    // above, or scientific notation with at most two decimals and no trailing zeros
    // (1.234e45 -> "1.23e45", 1500 -> "1.5e3", 1e6 -> "1e6"). Suffixes until set otherwise.
    enum class Notation { Suffixes, Scientific };
    static void SetNotation(Notation notation);
    static Notation CurrentNotation() { return s_notation; }

    // Integer amounts; the dropped thousands are truncated, never rounded.
    // Up to 999,999 the grouped number ("1,500"); above it 1 to 999 with a suffix of M or higher
    // (1,500,000 -> "1M", 18,446,744,073,709,551,615 -> "18Qt").
    static std::string Get(std::uint64_t value);
    // Below 1000 the plain number ("999", "-5", no grouping); from 1000 on 1 to 999 with a suffix
    // (1500 -> "1K", 2,147,483,647 -> "2B").
    static std::string Get(std::int32_t value);
    // As the signed variant: 4,294,967,295 -> "4B".
    static std::string Get(std::uint32_t value);

    // value rounded to `decimals` places (0 to 3; halves away from zero, from the exact binary value),
    // whole part grouped by three with groupSeparator, always `decimals` digits after
    // decimalSeparator: Grouped(1234.5, 2, ',', '.') -> "1,234.50". No minus sign before a zero result.
    // Non-finite values give "NaN", "Inf" and "-Inf". Shared with BigNumberFormat.
    static std::string Grouped(double value, int decimals, char groupSeparator, char decimalSeparator);

private:
    static Notation s_notation;
};

} // namespace game
