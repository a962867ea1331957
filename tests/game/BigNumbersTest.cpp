// The short-suffix formatter (BigNumbers) and the long-name formatter (BigNumberFormat).
#include "game/core/BigNumbers.h"
#include "engine/app/Locale.h"
#include "game/core/BigNumberFormat.h"
#include "engine/text/NumberChars.h"

#include <cstdio>
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

using game::BigNumberFormat;
using game::BigNumbers;

namespace {

// Every test may change the locale; each starts from English and leaves it as it found it.
class BigNumbersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // CurrentLocale gives access to one shared object, so the copy must be taken before the
        // next line overwrites it.
        m_saved = engine::CurrentLocale();
        engine::CurrentLocale() = engine::Locale{};
    }
    void TearDown() override { engine::CurrentLocale() = m_saved; }

private:
    engine::Locale m_saved;
};

// One call of Get for a double. A value below minValue is expected as a grouped whole number, any
// other as a short figure with at most two decimals and, from 1000 up, a suffix.
struct DoubleCase {
    double value;
    double minValue;
    const char* expected;
};

void ExpectAll(const std::vector<DoubleCase>& cases) {
    for (const DoubleCase& c : cases) {
        EXPECT_EQ(BigNumbers::Get(c.value, c.minValue), c.expected)
            << "Get(" << c.value << ", " << c.minValue << ")";
    }
}

// The index is the number of divisions by 1000, so the order matters: index 0 is the bare number,
// 2 is M for 10^6, and the last, 61, is Sg for 10^183. ReferenceGet and the suffix test both index
// it this way.
const char* const kSuffixes[62] = {
    "",     "K",    "M",    "B",    "T",    "Qa",   "Qt",   "Sx",   "Sp",   "Oc",   "Nn",   "Dc",   "UDc",
    "DDc",  "TDc",  "QaDc", "QtDc", "SxDc", "SpDc", "ODc",  "NDc",  "Vi",   "UVi",  "DVi",  "TVi",  "QaVi",
    "QtVi", "SxVi", "SpVi", "OcVi", "NnVi", "Tg",   "UTg",  "DTg",  "TTg",  "QaTg", "QtTg", "SxTg", "SpTg",
    "OcTg", "NnTg", "Qd",   "UQd",  "DQd",  "TQd",  "QaQd", "QtQd", "SxQd", "SpQd", "OcQd", "NnQd", "Qq",
    "UQq",  "DQq",  "TQq",  "QaQq", "QtQq", "SxQq", "SpQq", "OcQq", "NnQq", "Sg"};

// Text that can't be parsed becomes 0. Building the inputs from text such as "1.5e33" avoids the
// extra rounding that multiplying powers of ten would bring in.
double Parse(const std::string& text) {
    return engine::ParseDouble(text).value_or(0);
}

// The formatter written the slow, literal way: repeated divisions, 15 significant digits as decimal
// text, then decimal rounding of that text to two places. The real one must agree on every input.
std::string ReferenceGet(double value, double minValue) {
    // The tests that use this reference pass a minValue of 0 and positive values, so this return
    // only marks that the grouped form is not modelled here.
    if (value < minValue) return "unused";
    const double original = value;
    int i = 0;
    // Each division rounds, and those small errors are part of the expected result; a single
    // division by a power of ten could end on a different last bit. 1234567 becomes 1234.567, then
    // 1.234567 with i = 2. The limit of 61 keeps i inside kSuffixes.
    while (value >= 1000 && i < 61) {
        value /= 1000;
        ++i;
    }
    if (value >= 1000) { // past the last suffix: printf's "%.2e" without the plus and the trailing zeros
        char printed[32];
        // Prints the untouched input, since value has been divided 61 times by now. 1.234e190
        // gives "1.23e+190".
        std::snprintf(printed, sizeof printed, "%.2e", original);
        std::string text = printed;
        const std::size_t e = text.find('e');
        std::string mantissa = text.substr(0, e);
        while (mantissa.back() == '0') mantissa.pop_back();
        // Stripping zeros turns "1.00" into "1.", so the bare point has to go as well.
        if (mantissa.back() == '.') mantissa.pop_back();
        // Skips the 'e' and the plus sign. The exponent is positive here because this branch needs
        // a value of about 10^186 or more.
        return mantissa + "e" + text.substr(e + 2);
    }
    if (value == 0) return std::string("0") + kSuffixes[i];
    const bool negative = value < 0;
    char buffer[64];
    // One digit before the point and 14 after it make the 15 significant digits. The absolute
    // value keeps a minus sign from shifting the character positions used below.
    char* end = engine::WriteScientific(buffer, std::fabs(value), 14);
    const std::string scientific(buffer, end); // d.dddddddddddddde+XX
    std::string digits = scientific.substr(0, 1) + scientific.substr(2, 14);
    const int exponent = std::stoi(scientific.substr(scientific.find('e') + 1));
    // Digits with a decimal point placed after exponent + 1 of them.
    std::string whole;
    std::string fraction;
    // The exponent tells where the point goes: 12.5 has exponent 1, so two digits form the whole
    // part. A value just under 1000 can reach exponent 3 here, because 999.9999999999999 rounds to
    // 1000 at 15 digits. The padding loop matters for undivided magnitudes of 10^15 and more.
    if (exponent >= 0) {
        while (static_cast<int>(digits.size()) < exponent + 1)
            digits += '0';
        whole = digits.substr(0, exponent + 1);
        fraction = digits.substr(exponent + 1);
    } else {
        whole = "0";
        // 0.005 has exponent -3, so two zeros go in front of its digits and the fraction starts
        // "005".
        fraction = std::string(-exponent - 1, '0') + digits;
    }
    // Makes sure that fraction[2] exists even if all the digits went into the whole part.
    fraction += "000";
    std::string kept = whole + fraction.substr(0, 2);
    // The third decimal alone decides, and since the sign was removed, rounding up means away from
    // zero. For 1.005 the kept digits "100" become "101".
    if (fraction[2] >= '5') {
        int k = static_cast<int>(kept.size()) - 1;
        // Carries through the nines. 999.995 keeps "99999", which turns to "00000" and runs off
        // the front, so a 1 is inserted and the result is 1000. The suffix stays as chosen, which
        // is how "1000K" comes about.
        while (k >= 0 && kept[k] == '9')
            kept[k--] = '0';
        if (k < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[k];
    }
    std::string integer = kept.substr(0, kept.size() - 2);
    std::string decimals = kept.substr(kept.size() - 2);
    while (integer.size() > 1 && integer[0] == '0')
        integer.erase(0, 1);
    while (!decimals.empty() && decimals.back() == '0')
        decimals.pop_back();
    std::string text = integer;
    // The point is fixed, so a comparison with Get holds only under the English locale that SetUp
    // installs.
    if (!decimals.empty()) text += "." + decimals;
    // A negative value that rounds to nothing, such as -0.001, must show as "0" without a sign.
    if (negative && text != "0") text = "-" + text;
    return text + kSuffixes[i];
}

// The second number is the threshold: 12500 reaches 10000 and gets a suffix, while 9999 stays a
// grouped whole number. A negative amount lies below any positive threshold, so it is written out
// in full however large it is.
TEST_F(BigNumbersTest, LabelsOfTheGame) {
    ExpectAll({
        {999999.4, 1000000, "999,999"},
        {1000000, 1000000, "1M"},
        {1234567, 1000000, "1.23M"},
        {999999999, 1000000, "1000M"}, // the suffix is chosen before rounding
        {12500, 10000, "12.5K"},
        {9999, 10000, "9,999"},
        {0, 1000000, "0"},
        {-1234567, 1000000, "-1,234,567"},
        {1e183, 0, "1Sg"},
        {2500, 1000, "2.5K"},
        {7e9, 0, "7B"},
        {1234567, 0, "1.23M"},
    });
}

// The large thresholds force the grouped form. It rounds the exact stored value once, without the
// detour over 15 digits that the suffixed form takes.
TEST_F(BigNumbersTest, BelowMinValueRoundsHalvesAwayFromZeroAndGroups) {
    ExpectAll({
        {1234567.6, 1e9, "1,234,568"},
        {999999, 1e9, "999,999"},
        {0.5, 1e9, "1"},
        {2.5, 1e9, "3"},
        {-0.5, 1e9, "-1"},
        {-2.5, 1e9, "-3"},
        {0.49999999999999994, 1e9, "0"}, // the exact value decides, not a shortened one
        {-0.4, 1e9, "0"},                // no minus sign before zero
        {-0.0, 1e9, "0"},
        {999.5, 1e9, "1,000"},
        {100, 1e9, "100"},
        {1000, 1e9, "1,000"},
        {123456789012.0, 1e300, "123,456,789,012"},
        {9007199254740993.0, 1e300, "9,007,199,254,740,992"}, // the double nearest to it
        {1e23, 1e300, "99,999,999,999,999,991,611,392"},      // every digit of the stored value
        {-std::numeric_limits<double>::infinity(), 0, "-Inf"},
    });
}

// Two roundings follow each other here: first to 15 significant digits, then to two decimals with
// halves away from zero. 1.00499999999999 has just 15 digits, so the first step leaves it alone,
// its third decimal stays 4 and the result is "1".
TEST_F(BigNumbersTest, DecimalsComeFromFifteenSignificantDigits) {
    ExpectAll({
        {1.005, 0, "1.01"}, // stored as 1.00499999999999989..., whose 15 digits are 1.00500000000000
        {2.675, 0, "2.68"}, // stored as 2.67499999999999982...
        {1005, 1000, "1.01K"},
        {1.125, 0, "1.13"},              // an exact half goes away from zero
        {1.0049999999999997, 0, "1.01"}, // its 15 digits, 1.00500000000000, round up as well
        {1.00499999999999, 0, "1"},
        {1.5, 0, "1.5"},
        {1.10, 0, "1.1"},
        {1.999, 0, "2"},
        {999.995, 0, "1000"},
        {999995, 1000, "1000K"},
        {0.004, 0, "0"},
        {0.005, 0, "0.01"},
        {0.0001, 0, "0"},
        {1e-300, 0, "0"},
        {0.1, 0, "0.1"},
        {0.01, 0, "0.01"},
        {0.001, 0, "0"},
        {0.994999999999999, 0, "0.99"},
        {0.995, 0, "1"},
        {999.99, 0, "999.99"},
        {999.994999999, 0, "999.99"},
    });
}

TEST_F(BigNumbersTest, DecimalsNearRoundingBoundariesMatchTheRepeatedDivisions) {
    // 1.0049999999999997 and its neighbours, scaled to every suffix: the fast path and the
    // divisions may disagree in the last bit here, so these must come out as the divisions say.
    const char* mantissas[] = {"1.005", "1.0049999999999997", "2.675", "999.995", "999.9999999999999",
                               "1",     "1.0000000000000002", "4.445", "12.345",  "99.995"};
    // The last suffix belongs to i = 61, so 62 and 63 carry the same check over into the
    // scientific form.
    for (int i = 1; i <= 63; ++i) {
        for (const char* mantissa : mantissas) {
            double value = Parse(std::string(mantissa) + "e" + std::to_string(3 * i));
            // Moves four doubles down, after which the loop below walks nine neighbours: four
            // below the parsed value, the value itself and four above.
            for (int step = 0; step < 4; ++step)
                value = std::nextafter(value, 0.0);
            for (int step = 0; step < 9; ++step) {
                EXPECT_EQ(BigNumbers::Get(value, 0), ReferenceGet(value, 0)) << mantissa << "e" << 3 * i;
                value = std::nextafter(value, std::numeric_limits<double>::infinity());
            }
        }
    }
}

TEST_F(BigNumbersTest, AgreesWithRepeatedDivisionsOverTheWholeRange) {
    // The fixed seed keeps the inputs the same from run to run, so a failure can be reproduced.
    std::mt19937_64 random(20240601);
    // Drawing the exponent rather than the value spreads the inputs evenly over the magnitudes.
    // From 10^-4 to 10^190 they cover figures that round to 0, the whole suffix table and the
    // scientific form.
    std::uniform_real_distribution<double> exponent(-4.0, 190.0);
    for (int n = 0; n < 200000; ++n) {
        const double value = std::pow(10.0, exponent(random));
        ASSERT_EQ(BigNumbers::Get(value, 0), ReferenceGet(value, 0)) << value;
    }
}

TEST_F(BigNumbersTest, EachSuffixStandsForItsPowerOfAThousand) {
    for (int i = 0; i < 62; ++i) {
        // 1.5 lies far from both 1 and 1000, so the rounding errors of up to 61 divisions can't
        // push it to a neighbouring suffix or alter its decimals.
        const double value = Parse("1.5e" + std::to_string(3 * i));
        EXPECT_EQ(BigNumbers::Get(value, 0), std::string("1.5") + kSuffixes[i]) << "1.5e" << 3 * i;
    }
}

// The division stops as soon as the value is below 1000, however slightly, and rounding then shows
// 1000. The error depends on the individual power and does not simply grow: 10^33 falls short,
// while 10^36 does not.
TEST_F(BigNumbersTest, SomeExactPowersFallJustShortOfTheirSuffix) {
    // 10^33 divided by 1000 ten times is 999.9999999999999, so it shows under the suffix before.
    ExpectAll({
        {1e3, 0, "1K"},
        {1e30, 0, "1Nn"},
        {1e33, 0, "1000Nn"},
        {1e36, 0, "1UDc"},
        {1e39, 0, "1000UDc"},
        {1e57, 0, "1ODc"},
        {1e60, 0, "1000ODc"},
        {1e63, 0, "1Vi"},
        {1e66, 0, "1000Vi"},
        {1e81, 0, "1000QtVi"},
        {1e84, 0, "1SpVi"},
        {1e90, 0, "1NnVi"},
        {1e93, 0, "1Tg"},
    });
}

// The division loop asks for values of at least 1000, which no negative number meets, so these get
// no suffix. They aren't grouped either, unlike negatives below minValue, but still round to two
// decimals: -1234.567 gives "-1234.57".
TEST_F(BigNumbersTest, NegativeValuesAtOrAboveMinValueAreNotDivided) {
    ExpectAll({
        {-5, -10, "-5"},
        {-1500, -1e9, "-1500"},
        {-1234.567, -1e9, "-1234.57"},
        {-0.001, -1, "0"},
        {-1e20, -1e30, "-100000000000000000000"},
    });
}

// Comparisons with NaN are false, so a NaN value is not below any threshold and nothing is below a
// NaN threshold. Infinity would never shrink under division, so it needs a text of its own.
TEST_F(BigNumbersTest, ValuesOutsideTheTableReturnAShortDefinedText) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ExpectAll({
        {nan, 1000000, "NaN"},
        {nan, 0, "NaN"},
        {inf, 1000000, "Inf"},
        {inf, inf, "Inf"},
        {-inf, -inf, "-Inf"},
        {5, nan, "5"}, // no value is below NaN
        {1e186, 0, "1e186"}, // the double nearest 10^186 divides to just over 1000
    });
}

// Past the last suffix a figure would run to hundreds of digits: it turns scientific, with at most
// two decimals, never wider than the widest suffixed figure.
TEST_F(BigNumbersTest, ValuesPastTheLastSuffixAreWrittenScientifically) {
    // The largest double is about 1.798 * 10^308; two decimals give 1.80, and the trailing zero is
    // dropped. Paired with a threshold of 1000000, its negative also shows that a value below
    // minValue turns scientific instead of being grouped.
    const double max = std::numeric_limits<double>::max();
    ExpectAll({
        {1.0001e186, 0, "1e186"},
        {1.234e190, 1000000, "1.23e190"},
        {1.5e200, 0, "1.5e200"},
        {1e300, 0, "1e300"},
        {max, 0, "1.8e308"},
        {-max, 1000000, "-1.8e308"},
        {-1.236e250, 0, "-1.24e250"},
        {-1e300, -1e308, "-1e300"}, // at or above minValue too
    });
    engine::CurrentLocale().decimalSeparator = ',';
    EXPECT_EQ(BigNumbers::Get(1.234e190, 0), "1,23e190");
    // The limit is ten characters, the length of "999.99QaDc"; the subtraction takes off the minus
    // sign.
    for (double v : {1e186, 5.55e222, 9.99e307, max, -max, -1e186})
        EXPECT_LE(BigNumbers::Get(v, 1000000).size(), std::string("-999.99QaDc").size() - 1) << v;
}

// With this locale a comma can mean two things: in "1,23M" it is the decimal separator, in
// "1,234,567" the fixed group separator. The locale's own group separator must not appear in
// either.
TEST_F(BigNumbersTest, DecimalSeparatorFollowsTheLocaleButGroupsStayInvariant) {
    engine::CurrentLocale().decimalSeparator = ',';
    engine::CurrentLocale().groupSeparator = '.';
    ExpectAll({
        {1234567, 1000000, "1,23M"},
        {2500, 1000, "2,5K"},
        {1000000, 1000000, "1M"},
        {1234567, 1e9, "1,234,567"},
        {1.5, 0, "1,5"},
    });
    EXPECT_EQ(BigNumbers::Get(std::int32_t{1500}), "1K");
    EXPECT_EQ(BigNumbers::Get(std::uint64_t{1500}), "1,500");
}

TEST_F(BigNumbersTest, IntegerVariantsTruncateTheDroppedThousands) {
    // Holds finished results instead of inputs, because the argument's type selects the variant of
    // Get and one common input field would lose that type.
    struct Case {
        std::string actual;
        const char* expected;
    };
    // The variants differ in where they begin to shorten: the 64-bit one groups up to 999,999 and
    // shortens from a million, the 32-bit ones shorten from 1000. Dropped thousands are cut, so
    // 999999999 is "999M" rather than "1000M". Negative 32-bit values are written plainly, without
    // groups or suffix, down to the minimum.
    const Case cases[] = {
        {BigNumbers::Get(1500), "1K"}, // a plain int literal picks the 32-bit signed variant
        {BigNumbers::Get(std::uint64_t{1500}), "1,500"},
        {BigNumbers::Get(std::uint64_t{0}), "0"},
        {BigNumbers::Get(std::uint64_t{999999}), "999,999"},
        {BigNumbers::Get(std::uint64_t{1000000}), "1M"},
        {BigNumbers::Get(std::uint64_t{1500000}), "1M"},
        {BigNumbers::Get(std::uint64_t{999999999}), "999M"},
        {BigNumbers::Get(std::uint64_t{1000000000}), "1B"},
        {BigNumbers::Get(std::numeric_limits<std::uint64_t>::max()), "18Qt"},
        {BigNumbers::Get(std::int32_t{999}), "999"},
        {BigNumbers::Get(std::int32_t{-5}), "-5"},
        {BigNumbers::Get(std::int32_t{-1234567}), "-1234567"},
        {BigNumbers::Get(std::numeric_limits<std::int32_t>::min()), "-2147483648"},
        {BigNumbers::Get(std::int32_t{1000}), "1K"},
        {BigNumbers::Get(std::int32_t{999999}), "999K"},
        {BigNumbers::Get(std::int32_t{1000000}), "1M"},
        {BigNumbers::Get(std::numeric_limits<std::int32_t>::max()), "2B"},
        {BigNumbers::Get(std::uint32_t{999}), "999"},
        {BigNumbers::Get(std::uint32_t{1999}), "1K"},
        {BigNumbers::Get(std::numeric_limits<std::uint32_t>::max()), "4B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

// The separators are arguments here, and the locale plays no part. Rounding works on the stored
// value, so 1.005 gives "1.00", where Get gives "1.01" by way of its 15 digits.
TEST_F(BigNumbersTest, GroupedWritesFixedDecimals) {
    EXPECT_EQ(BigNumbers::Grouped(1234.5, 2, ',', '.'), "1,234.50");
    EXPECT_EQ(BigNumbers::Grouped(0.125, 2, ',', '.'), "0.13"); // exact half, away from zero
    EXPECT_EQ(BigNumbers::Grouped(1.005, 2, ',', '.'), "1.00"); // the stored value is below the half
    EXPECT_EQ(BigNumbers::Grouped(-0.001, 2, ',', '.'), "0.00");
    EXPECT_EQ(BigNumbers::Grouped(-1234567.891, 2, '.', ','), "-1.234.567,89");
    EXPECT_EQ(BigNumbers::Grouped(1e16, 2, ',', '.'), "10,000,000,000,000,000.00");
    EXPECT_EQ(BigNumbers::Grouped(999.999, 2, ',', '.'), "1,000.00");
}

// ---- BigNumberFormat ----

TEST_F(BigNumbersTest, NamesCoverEveryThirdPowerUpToThreeHundredSix) {
    const auto& names = BigNumberFormat::Names();
    // Keys 0 to 306 in steps of three make 306 / 3 + 1 = 103 names. The loop below also relies on
    // the map being walked in ascending key order, so a gap or a misplaced key shows up.
    ASSERT_EQ(names.size(), 103u);
    int expectedKey = 0;
    for (const auto& [key, name] : names) {
        EXPECT_EQ(key, expectedKey);
        EXPECT_FALSE(name.empty());
        expectedKey += 3;
    }
    const std::pair<int, const char*> telling[] = {
        {0, "hundred"},
        {3, "thousand"},
        {6, "million"},
        {33, "decillion"},
        {63, "vigintillion"},
        {72, "tresvigintillion"},
        {144, "septquadragintillion"},
        {297, "onctononagintillion"},
        {300, "novemnonagintillion"},
        {303, "centillion"},
        {306, "uncentillion"},
    };
    for (const auto& [key, name] : telling)
        EXPECT_EQ(names.at(key), name) << key;
}

// The name follows from the length of the text alone, so the digit 7 is arbitrary. One to three
// digits stand before the point and the rest behind it: length 7 splits into 1 and 6, and 6 is the
// key of "million". At length 310 the key 309 lies past the table. Empty text still splits, into 3
// and -3.
TEST_F(BigNumbersTest, PostFixNamesThePowerOfTheLeadingDigits) {
    struct Case {
        std::size_t length;
        bool science;
        const char* name;
        int preDecimal;
        int postDecimal;
    };
    const Case cases[] = {
        {1, false, "hundred", 1, 0},
        {3, false, "hundred", 3, 0},
        {4, false, "thousand", 1, 3},
        {7, false, "million", 1, 6},
        {7, true, "e6", 1, 6},
        {3, true, "e0", 3, 0},
        {300, false, "onctononagintillion", 3, 297},
        {304, false, "centillion", 1, 303},
        {309, false, "uncentillion", 3, 306},
        {310, false, "TOO MUCH", 1, 309},
        {310, true, "e309", 1, 309},
        {0, false, "", 3, -3},
    };
    for (const Case& c : cases) {
        // -1 is not an expected result in any case, so an output that was left unwritten would
        // fail the checks.
        int preDecimal = -1;
        int postDecimal = -1;
        EXPECT_EQ(BigNumberFormat::GetPostFix(std::string(c.length, '7'), c.science, preDecimal, postDecimal),
                  c.name)
            << c.length << " digits";
        EXPECT_EQ(preDecimal, c.preDecimal) << c.length << " digits";
        EXPECT_EQ(postDecimal, c.postDecimal) << c.length << " digits";
    }
}

// Above largest, the number's digits are split as in GetPostFix, the decimals are cut and their
// trailing zeros removed: 1050000 keeps "05", 1100000 only "1". Asking for more decimals than
// there are digits behind the point gives "Inf". Below largest, the number is grouped, with fixed
// decimals if trailingZeros is set and otherwise rounded to a whole number.
TEST_F(BigNumbersTest, ConvertNamesLargeAmounts) {
    struct Case {
        double value;
        double largest;
        bool trailingZeros;
        int numTrailingZeros;
        const char* expected;
    };
    // The two forms treat halves differently: 1234.5 below the limit becomes "1,235", away from
    // zero, while 2.5 above it becomes "2 hundred", to even. For -5000000 the sign makes eight
    // characters, which split into "-5" and six digits, so the name is still "million".
    const Case cases[] = {
        {1234567, 1000, true, 2, "1.23 million"},
        {1000000, 1000, true, 2, "1 million"},
        {1234567, 1000, false, 0, "1 million"},
        {999, 100, false, 0, "999 hundred"},
        {1234, 1000, true, 5, "Inf"}, // five decimals of a number with three behind the point
        {50, 1000, true, 2, "50.00"},
        {50, 1000, false, 2, "50"},
        {1234.5, 1e6, true, 2, "1,234.50"},
        {1234.5, 1e6, false, 2, "1,235"},
        {1239999, 1000, true, 2, "1.23 million"}, // cut, not rounded
        {1050000, 1000, true, 2, "1.05 million"},
        {1100000, 1000, true, 2, "1.1 million"},
        {10000000, 1000, true, 2, "10 million"},
        {1234567, 1000, true, 6, "1.234567 million"},
        {1234567, 1000, true, 7, "Inf"},
        {1234567, 1000, false, 5, "1 million"}, // no decimals without trailingZeros
        {1234567, 1000, true, 0, "1 million"},
        {2.5, 0, false, 0, "2 hundred"}, // halves to even
        {3.5, 0, false, 0, "4 hundred"},
        {1000000.5, 0, true, 2, "1 million"},
        {-2.5, -10, false, 0, "-2 hundred"},
        {-5e6, -1e9, false, 0, "-5 million"},   // the sign counts as a character
        {1e23, 0, true, 2, "99.99 sextillion"}, // every digit of the stored value
        {1e303, 0, false, 0, "1 centillion"},
        {1.5e306, 0, true, 2, "1.5 uncentillion"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BigNumberFormat::Convert(c.value, c.largest, c.trailingZeros, c.numTrailingZeros),
                  c.expected)
            << "Convert(" << c.value << ", " << c.largest << ", " << c.trailingZeros << ", "
            << c.numTrailingZeros << ")";
    }
}

// The decimal count applies to the named form alone. 50 stays "50" here, where Convert with
// trailingZeros gives "50.00".
TEST_F(BigNumbersTest, ConvertNormalHasNoDecimalsBelowTheLimit) {
    EXPECT_EQ(BigNumberFormat::ConvertNormal(50, 1000, 2), "50");
    EXPECT_EQ(BigNumberFormat::ConvertNormal(1234.5, 1e6, 2), "1,235");
    EXPECT_EQ(BigNumberFormat::ConvertNormal(1234567, 1000, 2), "1.23 million");
    EXPECT_EQ(BigNumberFormat::ConvertNormal(1234567, 1000, 0), "1 million");
}

// The named form keeps its point even when the locale asks for a comma, so the same setting yields
// "1.234,50" below the limit and "1.23 million" above it.
TEST_F(BigNumbersTest, ConvertUsesTheLocaleBelowTheLimitOnly) {
    engine::CurrentLocale().decimalSeparator = ',';
    engine::CurrentLocale().groupSeparator = '.';
    EXPECT_EQ(BigNumberFormat::Convert(1234.5, 1e6, true, 2), "1.234,50");
    EXPECT_EQ(BigNumberFormat::Convert(50, 1000, true, 2), "50,00");
    EXPECT_EQ(BigNumberFormat::ConvertNormal(1234567, 1e9, 2), "1.234.567");
    EXPECT_EQ(BigNumberFormat::Convert(1234567, 1000, true, 2),
              "1.23 million"); // the point of the short form
}

} // namespace
