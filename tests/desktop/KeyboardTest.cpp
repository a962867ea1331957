// The desktop's keys through SDL's own key events: S opens the settings, Escape closes them.
#include "tests/desktop/DesktopRun.h"

#include "game/ui/UIPopup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using desktop::tests::DesktopRun;

void Key(SDL_Keycode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = code;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

TEST(DesktopKeyboard, SOpensTheSettingsAndEscapeClosesThem) {
    DesktopRun run;
    ASSERT_TRUE(run.Opened());
    std::string afterS = "?", afterEscape = "?";
    const auto open = [] {
        game::UIPopup* p = game::UIPopup::CurrentOpen();
        return p ? p->GetGameObject().Name() : std::string();
    };
    // Presses of 0.1 s (two frames of 0.05 s).
    run.At(10, [] { Key(SDLK_s, true); });
    run.At(12, [] { Key(SDLK_s, false); });
    run.At(20, [&] {
        afterS = open();
        Key(SDLK_ESCAPE, true);
    });
    run.At(22, [] { Key(SDLK_ESCAPE, false); });
    run.At(30, [&] { afterEscape = open(); });
    run.Play();
    EXPECT_EQ(afterS, "SettingsPopup");
    EXPECT_EQ(afterEscape, "");
}

} // namespace
