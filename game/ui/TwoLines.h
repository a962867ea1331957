// A text too long for one line of a label, split in two at the space nearest its middle
// (labels do not wrap by themselves).
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

namespace game {

inline std::pair<std::string_view, std::string_view> TwoLines(std::string_view text, std::size_t lineChars) {
    if (text.size() <= lineChars) return {text, {}};
    const std::size_t middle = text.size() / 2;
    const auto distance = [middle](std::size_t i) { return i > middle ? i - middle : middle - i; };
    std::size_t best = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == ' ' && (best == std::string_view::npos || distance(i) < distance(best))) best = i;
    if (best == std::string_view::npos) return {text, {}};
    return {text.substr(0, best), text.substr(best + 1)};
}

} // namespace game
