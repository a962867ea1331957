// Minimising the window and restoring it after a real gap: the time away is offered as
// offline income once, and a second short minimise offers nothing more.
#include "tests/desktop/DesktopRun.h"

#include "game/core/GameController.h"
#include "game/core/SaveKeys.h"
#include "game/ui/OfflineIncomePopup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using desktop::tests::DesktopRun;

TEST(DesktopResume, ARestoreAfterTwoHoursMinimisedOffersTheTimeAwayOnce) {
    DesktopRun run([](engine::PreferencesStore& s) { s.SetInt(std::string(game::keys::Floor(1)), 20); });
    ASSERT_TRUE(run.Opened());
    std::thread restorer;
    // Minimised for a while: the window system restores the window from elsewhere while the
    // app waits for events, and the backend's clock has moved on by the time away.
    const auto minimise = [&](double seconds) {
        if (restorer.joinable()) restorer.join();
        run.Backend().AdvanceTime(std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000)));
        DesktopRun::WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
        restorer = std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            DesktopRun::WindowEvent(SDL_WINDOWEVENT_RESTORED);
        });
    };
    game::OfflineIncomePopup* popup = nullptr;
    const auto shown = [&] { return popup && popup->GetGameObject().ActiveInHierarchy(); };
    bool shownAtStart = true, shownBack = false, shownAfterClaim = true, shownAfterSecond = true;
    double offered = 0, balanceBefore = 0, balanceClaimed = 0, balanceLater = 0;
    // 31 s of play: the 30-second save gives a time to count from.
    run.At(620, [&] {
        popup = run.Session().Objects().offlineIncomePopup.Get();
        shownAtStart = shown();
        minimise(7200);
    });
    run.At(660, [&] {
        shownBack = shown();
        offered = popup->IncomeAmount;
        balanceBefore = run.Session().Objects().gameController.Get()->MoneyAmount();
        DesktopRun::MouseButton(true, DesktopRun::WindowPoint(run.Find("OfflineClaimButton")));
    });
    // A tap of 0.1 s.
    run.At(662, [&] { DesktopRun::MouseButton(false, DesktopRun::WindowPoint(run.Find("OfflineClaimButton"))); });
    run.At(670, [&] {
        shownAfterClaim = shown();
        balanceClaimed = run.Session().Objects().gameController.Get()->MoneyAmount();
        minimise(5);
    });
    run.At(720, [&] {
        shownAfterSecond = shown();
        balanceLater = run.Session().Objects().gameController.Get()->MoneyAmount();
    });
    run.Play();
    if (restorer.joinable()) restorer.join();
    EXPECT_FALSE(shownAtStart) << "a first start has no time to count from";
    EXPECT_TRUE(shownBack) << "the restore offers the two hours";
    EXPECT_GT(offered, 0);
    EXPECT_FALSE(shownAfterClaim);
    EXPECT_NEAR(balanceClaimed - balanceBefore, offered, offered * 0.05 + 50) << "claimed once (plus a sale or two)";
    EXPECT_FALSE(shownAfterSecond) << "five seconds minimised offer nothing, nor the two hours again";
    EXPECT_LT(balanceLater - balanceClaimed, offered / 2);
}

} // namespace
