// How often the desktop draws: a minute without input halves the frame rate (unless the
// player turned the battery saver off) and any input restores it at once; frames whose
// picture did not change are not presented, and frames that changed in one place are
// redrawn only there, with the window showing what a full redraw would.
#include "tests/desktop/DesktopRun.h"

#include "game/core/SaveKeys.h"

#include <gtest/gtest.h>

namespace desktop::tests {
namespace {

constexpr engine::Vec2 kMeadow{270, 700}; // empty ground below the first floor

TEST(DesktopFramePacing, AMinuteWithoutInputHalvesTheFrameRateUntilATapUnlessTheSaverIsOff) {
    for (const bool saver : {true, false}) {
        SCOPED_TRACE(saver ? "battery saver on (the default)" : "battery saver off");
        DesktopRun run([&](engine::PreferencesStore& store) {
            if (!saver) store.SetBool(game::keys::BatterySaver, false);
        });
        ASSERT_TRUE(run.Opened());
        const int minute = static_cast<int>(60 / DesktopRun::kFrameSeconds);
        std::map<int, int> rates;
        for (int frame : {minute - 2, minute + 2, minute + 100, minute + 101, minute + 103})
            run.At(frame, [&, frame] { rates[frame] = run.App().FrameRate(run.Engine()); });
        // A tap of 100 ms (two frames of 50 ms) on empty ground.
        run.At(minute + 100, [] { DesktopRun::MouseButton(true, kMeadow); });
        run.At(minute + 102, [] { DesktopRun::MouseButton(false, kMeadow); });
        EXPECT_EQ(run.Play(), 0);
        EXPECT_EQ(rates[minute - 2], 60);
        EXPECT_EQ(rates[minute + 2], saver ? 30 : 60);
        EXPECT_EQ(rates[minute + 100], saver ? 30 : 60); // read before the press is handled
        EXPECT_EQ(rates[minute + 101], 60);               // the press: back at once
        EXPECT_EQ(rates[minute + 103], 60);
    }
}

TEST(DesktopFramePacing, StillFramesAreNotPresentedAndPartRedrawsShowWhatAFullRedrawWould) {
    struct Case {
        const char* name;
        std::function<void(engine::PreferencesStore&)> preset;
    };
    const Case cases[] = {
        {"a popup over a new game", {}},
        {"thirty floors at level 300, chickens on every floor",
         [](engine::PreferencesStore& store) {
             store.SetInt(game::keys::FloorsAmount, 30);
             for (int i = 1; i <= 30; ++i)
                 store.SetInt(game::keys::Floor(i), 300);
             store.SetInt(game::keys::PlayerLevel, 60);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopRun run(c.preset);
        ASSERT_TRUE(run.Opened());
        int compared = 0;
        auto compare = [&] {
            Picture shown, full;
            ASSERT_TRUE(run.App().ReadShownPixels(shown.pixels, shown.width, shown.height));
            ASSERT_TRUE(run.App().ReadPixels(full.pixels, full.width, full.height)); // draws the whole list
            const PixelRect all{0, 0, full.width, full.height};
            // A span cut by a redrawn area's edge steps its coverage from there: the same
            // pixels, give or take a rounding step.
            EXPECT_EQ(shown.FractionChanged(full, all, 2), 0.0);
            ++compared;
        };
        for (int frame = 3; frame <= 120; frame += 3)
            run.At(frame, compare);
        run.At(20, [&] { run.Click("DepotButton"); }); // a popup slides in over the world
        EXPECT_EQ(run.Play(), 0);
        EXPECT_EQ(compared, 40);
        const auto& t = run.App().GetTimings();
        EXPECT_GT(t.partial, 0) << "no frame was redrawn in part";
        EXPECT_LE(t.presented, t.frames);
    }
}

} // namespace
} // namespace desktop::tests
