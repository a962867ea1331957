/*
 * Turns an amount into text, either grouped digits or a few leading digits followed by a long
 * English name. Small amounts go to BigNumbers::Grouped with the current locale's separators.
 * Larger ones are rounded to a whole number and written out with all their digits, and from there
 * on the work is done on the text: its length alone picks the name and the place of the point, and
 * the surplus digits are cut off. The only shared state is the name table, which is built on first
 * use and not changed afterwards.
 */
#include "game/core/BigNumberFormat.h"

#include "engine/app/Locale.h"
#include "engine/text/NumberChars.h"
#include "game/core/BigNumbers.h"

#include <array>
#include <cmath>
#include <string_view>

namespace game {

namespace {

// Name i stands for 10^(3i). "onctononagintillion" (10^297) is spelled as the game has always shown it.
constexpr std::array<std::string_view, 103> kNames = {"hundred",
                                                      "thousand",
                                                      "million",
                                                      "billion",
                                                      "trillion",
                                                      "quadrillion",
                                                      "quintillion",
                                                      "sextillion",
                                                      "septillion",
                                                      "octillion",
                                                      "nonillion",
                                                      "decillion",
                                                      "undecillion",
                                                      "duodecillion",
                                                      "tredecillion",
                                                      "quattuordecillion",
                                                      "quindecillion",
                                                      "sexdecillion",
                                                      "septendecillion",
                                                      "octodecillion",
                                                      "novemdecillion",
                                                      "vigintillion",
                                                      "unvigintillion",
                                                      "duovigintillion",
                                                      "tresvigintillion",
                                                      "quattuorvigintillion",
                                                      "quinvigintillion",
                                                      "sexvigintillion",
                                                      "septenvigintillion",
                                                      "octovigintillion",
                                                      "novemvigintillion",
                                                      "trigintillion",
                                                      "untrigintillion",
                                                      "duotrigintillion",
                                                      "tretrigintillion",
                                                      "quattuortrigintillion",
                                                      "quintrigintillion",
                                                      "sextrigintillion",
                                                      "septentrigintillion",
                                                      "octotrigintillion",
                                                      "novemtrigintillion",
                                                      "quadragintillion",
                                                      "unquadragintillion",
                                                      "duoquadragintillion",
                                                      "trequadragintillion",
                                                      "quattuorquadragintillion",
                                                      "quinquadragintillion",
                                                      "sexquadragintillion",
                                                      "septquadragintillion",
                                                      "octoquadragintillion",
                                                      "novemquadragintillion",
                                                      "quinquagintillion",
                                                      "unquinquagintillion",
                                                      "duoquinquagintillion",
                                                      "trequinquagintillion",
                                                      "quattuorquinquagintillion",
                                                      "quinquinquagintillion",
                                                      "sexquinquagintillion",
                                                      "septquinquagintillion",
                                                      "octoquinquagintillion",
                                                      "novemquinquagintillion",
                                                      "sexagintillion",
                                                      "unsexagintillion",
                                                      "duosexagintillion",
                                                      "tresexagintillion",
                                                      "quattuorsexagintillion",
                                                      "quinsexagintillion",
                                                      "sexsexagintillion",
                                                      "septsexagintillion",
                                                      "octosexagintillion",
                                                      "novemsexagintillion",
                                                      "septuagintillion",
                                                      "unseptuagintillion",
                                                      "duoseptuagintillion",
                                                      "treseptuagintillion",
                                                      "quattuorseptuagintillion",
                                                      "quinseptuagintillion",
                                                      "sexseptuagintillion",
                                                      "septseptuagintillion",
                                                      "octoseptuagintillion",
                                                      "novemseptuagintillion",
                                                      "octogintillion",
                                                      "unoctogintillion",
                                                      "duooctogintillion",
                                                      "treoctogintillion",
                                                      "quattuoroctogintillion",
                                                      "quinoctogintillion",
                                                      "sexoctogintillion",
                                                      "septoctogintillion",
                                                      "octooctogintillion",
                                                      "novemoctogintillion",
                                                      "nonagintillion",
                                                      "unnonagintillion",
                                                      "duononagintillion",
                                                      "trenonagintillion",
                                                      "quattuornonagintillion",
                                                      "quinnonagintillion",
                                                      "sexnonagintillion",
                                                      "septnonagintillion",
                                                      "onctononagintillion",
                                                      "novemnonagintillion",
                                                      "centillion",
                                                      "uncentillion"};

// Nearest whole number, halves to the even neighbour, whatever the floating-point rounding mode.
double RoundHalfEven(double value) {
    // An exact half is halved first, which moves it off the tie so that std::round picks the
    // nearer even number: 2.5 becomes 1.25, then 1, then 2, while 3.5 becomes 1.75, then 2, then
    // 4. The comparison with 0.5 is exact because subtracting the whole part of a double loses
    // nothing.
    if (std::fabs(value - std::trunc(value)) == 0.5) return 2.0 * std::round(value / 2.0);
    // std::round ignores the rounding mode, which std::nearbyint would follow. Its own rule for
    // halves does not matter, as they were handled above. Infinities and NaN also come through
    // here unchanged.
    return std::round(value);
}

// A whole number with all its digits, no separators, "-" when below zero.
std::string WholeText(double whole) {
    if (std::isnan(whole)) return "NaN";
    if (std::isinf(whole)) return whole < 0 ? "-Inf" : "Inf";
    // Also catches negative zero, which is what rounding -0.3 gives, so no "-0" is written.
    if (whole == 0) return "0";
    // The largest finite double has 309 digits before the point, so this leaves room for the sign
    // as well.
    char buffer[352];
    char* end = engine::WriteFixed(buffer, whole, 0);
    return std::string(buffer, end);
}

} // namespace

const std::map<int, std::string>& BigNumberFormat::Names() {
    // Filled once, on the first call, and the language makes that initialization thread-safe.
    // Callers get a reference to this one map, so it may be held without copying.
    static const std::map<int, std::string> names = [] {
        std::map<int, std::string> filled;
        // The index times three is the power of ten, so the keys run from 0 for "hundred" to 306
        // for the last name. Inserting or removing a name in the middle of the list would shift
        // all the names after it.
        for (std::size_t i = 0; i < kNames.size(); ++i)
            filled.emplace(static_cast<int>(3 * i), kNames[i]);
        return filled;
    }();
    return names;
}

std::string BigNumberFormat::Convert(double unformatted, double largestUnformatted, bool trailingZeros,
                                     int numTrailingZeros) {
    // The comparison is signed: with a positive limit every negative amount is written in grouped
    // digits, however large it is. NaN fails the comparison and goes on to the named form.
    if (unformatted < largestUnformatted) {
        const engine::Locale& locale = engine::CurrentLocale();
        return BigNumbers::Grouped(unformatted, trailingZeros ? 2 : 0, locale.groupSeparator,
                                   locale.decimalSeparator);
    }
    // Rounding to a whole number happens before the digits are cut, so it only affects the units
    // digit. The decimals shown in front of the name are truncated: 1999999 with two decimals
    // gives "1.99 million", not "2 million".
    return GetConvertedString(WholeText(RoundHalfEven(unformatted)), trailingZeros, numTrailingZeros, false);
}

std::string BigNumberFormat::ConvertNormal(double unformatted, double largestUnformatted,
                                           int numTrailingZeros) {
    if (unformatted < largestUnformatted) {
        const engine::Locale& locale = engine::CurrentLocale();
        return BigNumbers::Grouped(unformatted, 0, locale.groupSeparator, locale.decimalSeparator);
    }
    // Passing true leaves numTrailingZeros alone to decide about decimals; with 0 no point is
    // inserted and 1234567 becomes "1 million".
    return GetConvertedString(WholeText(RoundHalfEven(unformatted)), true, numTrailingZeros, false);
}

// Looks only at the length of the text, never at its characters. Both output parameters are set on
// every path, and GetConvertedString relies on them to place the point and make the cut.
std::string BigNumberFormat::GetPostFix(const std::string& raw, bool science, int& preDecimal,
                                        int& postDecimal) {
    const auto length = static_cast<int>(raw.size());
    // A remainder of 0 means a full group of three, so 123456 keeps "123" in front and leaves 3
    // for "thousand". Using 0 here would leave no digit before the point.
    preDecimal = length % 3 == 0 ? 3 : length % 3;
    postDecimal = length - preDecimal;
    if (science) {
        std::string text = "e";
        text += std::to_string(postDecimal);
        return text;
    }
    // postDecimal is always a multiple of three, so the first value to get here is 309, from a
    // text of at least 310 characters. The 309 digits of the largest finite double split into 3
    // and 306, which still has a name.
    if (postDecimal >= 307) return "TOO MUCH";
    const auto found = Names().find(postDecimal);
    // The lookup misses only for an empty text, whose postDecimal is -3.
    return found != Names().end() ? found->second : std::string();
}

// Takes the text by value because it is edited in place: the point goes in, the tail is cut, then
// idle zeros are removed. For "45600000" with two decimals the split is 2 and 6, the text becomes
// "45.600000", four characters are cut to leave "45.60", and the result is "45.6 million".
std::string BigNumberFormat::GetConvertedString(std::string raw, bool trailingZeros, int trailingZeroNum,
                                                bool science) {
    int preDecimal = 0;
    int postDecimal = 0;
    // Must come first, since it fills in preDecimal and postDecimal, and before the point is
    // inserted, since it counts every character as a digit.
    const std::string name = GetPostFix(raw, science, preDecimal, postDecimal);
    // The number of characters to drop from the end. It starts as everything behind the leading
    // group and shrinks by each decimal to be kept. The wider type keeps the subtraction from
    // overflowing for extreme values of trailingZeroNum.
    long long cut = postDecimal;
    if (trailingZeroNum > 0 && trailingZeros) {
        // True only for an empty text, where preDecimal is 3; inserting past the end would throw
        // std::out_of_range.
        if (static_cast<std::size_t>(preDecimal) > raw.size()) return "Inf";
        raw.insert(static_cast<std::size_t>(preDecimal), 1, '.');
        cut -= trailingZeroNum;
    }
    // More decimals asked for than there are digits behind the point.
    const long long keep = static_cast<long long>(raw.size()) - cut;
    // Asking for more decimals than exist makes the cut negative: "999" with two decimals becomes
    // "999." with a cut of -2, so 6 characters would be kept out of 4. Without this test the
    // resize below would pad the text with null characters.
    if (keep < 0 || keep > static_cast<long long>(raw.size())) return "Inf";
    raw.resize(static_cast<std::size_t>(keep));
    // Zeros may go only when there is a point; otherwise a plain "100" would shrink to "1".
    if (raw.find('.') != std::string::npos) {
        raw.erase(raw.find_last_not_of('0') + 1);
        // When all the decimals were zeros the point is left at the end, so "1.00" has become "1."
        // and now becomes "1".
        raw.erase(raw.find_last_not_of('.') + 1);
    }
    return raw + " " + name;
}

} // namespace game
