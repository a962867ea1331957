// Small value types shared by every ad format and network: banner placement and
// size, the reward a rewarded video grants, and the ad formats themselves.
#pragma once

#include <string>
#include <string_view>

namespace sdk {

enum class AdFormat { Banner, Interstitial, Rewarded };

enum class BannerPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// A banner size in density-independent pixels. The smart banner spans the full
// screen width and picks its height from the screen height.
class BannerSize {
public:
    constexpr BannerSize(int widthDp, int heightDp) : m_widthDp(widthDp), m_heightDp(heightDp) {}

    static const BannerSize Banner;          // 320 x 50
    static const BannerSize MediumRectangle; // 300 x 250
    static const BannerSize FullBanner;      // 468 x 60
    static const BannerSize Leaderboard;     // 728 x 90
    static const BannerSize SmartBanner;     // full width, 32/50/90 high

    constexpr int WidthDp() const { return m_widthDp; }
    constexpr int HeightDp() const { return m_heightDp; }
    constexpr bool IsSmart() const { return m_widthDp == FullWidth; }

    friend constexpr bool operator==(BannerSize, BannerSize) = default;

private:
    static constexpr int FullWidth = -1;
    static constexpr int AutoHeight = -2;

    int m_widthDp;
    int m_heightDp;
};

inline constexpr BannerSize BannerSize::Banner{320, 50};
inline constexpr BannerSize BannerSize::MediumRectangle{300, 250};
inline constexpr BannerSize BannerSize::FullBanner{468, 60};
inline constexpr BannerSize BannerSize::Leaderboard{728, 90};
inline constexpr BannerSize BannerSize::SmartBanner{BannerSize::FullWidth, BannerSize::AutoHeight};

// What a rewarded video grants when watched to the end.
struct Reward {
    std::string Type;
    double Amount = 0.0;

    friend bool operator==(const Reward&, const Reward&) = default;
};

const char* ToString(AdFormat format);
const char* ToString(BannerPosition position);
std::string ToString(BannerSize size);

} // namespace sdk
