// The desktop game as a player sees it: clicks reach the game as SDL mouse events at
// window coordinates, and what they do shows in the pixels read back from the window.
#include "tests/desktop/DesktopRun.h"

#include "game/core/SaveKeys.h"
#include "game/production/FloorManager.h"

#include <gtest/gtest.h>

namespace desktop::tests {
namespace {

constexpr uint32_t kStraw = 0xe9c98a;     // a floor's yard
constexpr uint32_t kBuyButton = 0xffb300; // the face of the buy-floor button
constexpr uint32_t kCream = 0xfff8e1;     // a popup's panel
constexpr uint32_t kInk = 0x4e342e;       // popup titles

// Where the floor placeholder is drawn: its whole area, and its right part (the yard of a floor).
PixelRect PlaceholderRect(DesktopRun&) {
    const auto* floors = game::FloorManager::Instance();
    return DesktopRun::ScreenRect(floors->EmptyFloor->Position(), 18, 7);
}
PixelRect YardPart(PixelRect floor) {
    return {floor.x0 + floor.Width() * 3 / 5, floor.y0 + 12, floor.x1 - 40, floor.y1 - 12};
}

TEST(DesktopGame, BuyingAFloorDrawsItWhereThePlaceholderWasAndMovesThePlaceholderDown) {
    DesktopRun run([](engine::PreferencesStore& store) {
        store.SetDouble(game::keys::Money, 100);   // the second floor costs $60
        store.SetInt(game::keys::PlayerLevel, 12); // high enough for the second and the third floor
    });
    ASSERT_TRUE(run.Opened());
    Picture before, after;
    PixelRect placeholder{}, placeholderAfter{}, money{};
    bool buttonOnPlaceholder = false;
    // A video becoming available re-evaluates the floor offer: the placeholder shows.
    run.At(10, [&] { run.Ads().Rewarded().FinishLoad(); });
    run.ReadAt(14, before);
    run.At(14, [&] {
        placeholder = PlaceholderRect(run);
        money = DesktopRun::ScreenRect(*run.Find("MoneyText").GetComponent<engine::RectTransform>());
        const engine::Vec2 button = DesktopRun::WindowPoint(run.Find("BuyNewFloorButton"));
        buttonOnPlaceholder = button.x > placeholder.x0 && button.x < placeholder.x1 &&
                              button.y > placeholder.y0 && button.y < placeholder.y1;
        run.Click("BuyNewFloorButton");
    });
    run.ReadAt(20, after);
    run.At(20, [&] { placeholderAfter = PlaceholderRect(run); });
    EXPECT_EQ(run.Play(), 0);

    ASSERT_EQ(before.width, DesktopRun::kWidth);
    ASSERT_EQ(after.height, DesktopRun::kHeight);
    EXPECT_TRUE(buttonOnPlaceholder);
    EXPECT_EQ(game::FloorManager::Instance()->Floors.size(), 2u);
    // Before: the placeholder's yard is empty meadow and its buy button is there.
    EXPECT_LT(before.FractionNear(YardPart(placeholder), kStraw), 0.05);
    EXPECT_GT(before.FractionNear(placeholder, kBuyButton), 0.01);
    // After: a floor's straw yard fills that place, and the placeholder is one floor lower.
    EXPECT_GT(after.FractionNear(YardPart(placeholder), kStraw), 0.5);
    EXPECT_LT(after.FractionNear(placeholder, kBuyButton), 0.001);
    EXPECT_GT(placeholderAfter.y0, placeholder.y0 + 150);
    EXPECT_LT(before.FractionNear(placeholderAfter.Inset(10), kBuyButton), 0.001);
    EXPECT_GT(after.FractionNear(placeholderAfter, kBuyButton) +
                  after.FractionNear(placeholderAfter, 0x7f5900, 20),
              0.01); // the button may be drawn in its disabled tint: $40 left does not buy the third floor
    // The balance label was redrawn ($100 → $40).
    EXPECT_GT(after.FractionChanged(before, money.Inset(4)), 0.03);
}

TEST(DesktopGame, TheDepotPopupOpensOverADimmedScreenAndItsCloseButtonTakesItAway) {
    DesktopRun run;
    ASSERT_TRUE(run.Opened());
    Picture closed, open, reclosed;
    PixelRect panel{}, title{};
    run.ReadAt(5, closed);
    run.At(6, [&] { run.Click("DepotButton"); });
    run.ReadAt(30, open); // the slide-in is over
    run.At(30, [&] {
        panel = DesktopRun::ScreenRect(*run.Find("UpgradePipePopup").GetComponent<engine::RectTransform>());
        title =
            DesktopRun::ScreenRect(*run.Find("UpgradePipePopupTitle").GetComponent<engine::RectTransform>());
        run.Click("DepotClose");
    });
    run.ReadAt(55, reclosed);
    EXPECT_EQ(run.Play(), 0);

    // The panel is in the middle of the screen, clear of the edges.
    ASSERT_GT(panel.x0, 20);
    ASSERT_LT(panel.x1, DesktopRun::kWidth - 20);
    const PixelRect inside = panel.Inset(40);
    const PixelRect leftEdge{0, 0, panel.x0 - 8, DesktopRun::kHeight};
    const PixelRect rightEdge{panel.x1 + 8, 0, DesktopRun::kWidth, DesktopRun::kHeight};

    EXPECT_LT(closed.FractionNear(inside, kCream), 0.05);
    EXPECT_GT(open.FractionNear(inside, kCream), 0.4);
    EXPECT_GT(open.FractionNear(title, kInk, 40), 0.02) << "the title is written in the header";
    for (const PixelRect& edge : {leftEdge, rightEdge}) {
        EXPECT_LT(open.Brightness(edge), 0.75 * closed.Brightness(edge))
            << "the rest of the screen is dimmed";
        EXPECT_NEAR(reclosed.Brightness(edge), closed.Brightness(edge), 0.05 * closed.Brightness(edge));
    }
    EXPECT_LT(reclosed.FractionNear(inside, kCream), 0.05);
    EXPECT_LT(reclosed.FractionChanged(closed, inside), 0.2)
        << "the world is back as it was, but for what moves";
}

} // namespace
} // namespace desktop::tests
