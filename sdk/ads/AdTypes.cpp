// Names of the ad value types, for call logs and log lines.
#include "sdk/ads/AdTypes.h"

namespace sdk {

// The strings are literals, so the caller never frees them. "?" is reached only by a value outside
// the enumerators, such as a cast integer.
const char* ToString(AdFormat format) {
    switch (format) {
    case AdFormat::Banner:
        return "Banner";
    case AdFormat::Interstitial:
        return "Interstitial";
    case AdFormat::Rewarded:
        return "Rewarded";
    }
    return "?";
}

const char* ToString(BannerPosition position) {
    switch (position) {
    case BannerPosition::Top:
        return "Top";
    case BannerPosition::Bottom:
        return "Bottom";
    case BannerPosition::TopLeft:
        return "TopLeft";
    case BannerPosition::TopRight:
        return "TopRight";
    case BannerPosition::BottomLeft:
        return "BottomLeft";
    case BannerPosition::BottomRight:
        return "BottomRight";
    case BannerPosition::Center:
        return "Center";
    }
    return "?";
}

// The smart size is tested first because it stores the markers -1 and -2, which would otherwise
// print as "-1x-2". An ordinary size such as Banner gives "320x50".
std::string ToString(BannerSize size) {
    if (size.IsSmart()) return "SmartBanner";
    return std::to_string(size.WidthDp()) + "x" + std::to_string(size.HeightDp());
}

} // namespace sdk
