// Amounts with a long English name: "1.23 million", "999 hundred". A public facility of the core,
// next to BigNumbers which the labels use.
#pragma once

#include <map>
#include <string>

namespace game {

class BigNumberFormat {
public:
    // Below largestUnformatted: the number grouped by three with the current locale's separators,
    // with two decimals when trailingZeros ("1,234.50"), otherwise none ("1,235"); halves away from
    // zero in both. From largestUnformatted on: the nearest whole number (halves to even) with all
    // its digits, cut to its leading digits and named: Convert(1234567, 1000, true, 2) ->
    // "1.23 million". Asking for more decimals than there are digits behind the point gives "Inf".
    // No minus sign is written before a whole number of zero. NaN and infinities are written as
    // "NaN", "Inf" and "-Inf" and then cut and named like digits.
    static std::string Convert(double unformatted, double largestUnformatted, bool trailingZeros,
                               int numTrailingZeros);
    // As Convert with trailing zeros, except that below largestUnformatted there are no decimals.
    static std::string ConvertNormal(double unformatted, double largestUnformatted, int numTrailingZeros);

    // For a text of L characters: preDecimal = L mod 3, or 3 when that is 0; postDecimal = L -
    // preDecimal, the power of ten the name stands for. Returns "e" and postDecimal when science,
    // otherwise the name of postDecimal, or "TOO MUCH" from 307 on. An empty text has no name ("").
    static std::string GetPostFix(const std::string& raw, bool science, int& preDecimal, int& postDecimal);

    // Power of ten (0, 3, ... 306) -> its name; 0 is "hundred", for numbers of one to three digits.
    static const std::map<int, std::string>& Names();

private:
    static std::string GetConvertedString(std::string raw, bool trailingZeros, int trailingZeroNum,
                                          bool science);
};

} // namespace game
