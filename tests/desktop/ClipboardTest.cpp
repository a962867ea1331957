// The save code through the desktop's clipboard (SDL's), pressed with 0.1 s clicks: COPY
// puts the whole code there, and PASTE reads what is there, refusing a code cut short and
// taking one that a chat app wrapped over several lines.
#include "tests/desktop/DesktopRun.h"

#include "engine/ui/Graphic.h"
#include "game/core/SaveKeys.h"
#include "game/ui/SaveCodePopup.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using desktop::tests::DesktopRun;

std::string Clipboard() {
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

TEST(DesktopClipboard, TheSaveCodeGoesOutAndComesBackThroughTheClipboard) {
    DesktopRun run([](engine::PreferencesStore& store) {
        store.SetDouble(game::keys::Money, 2.5e6);
        store.SetInt(game::keys::FloorsAmount, 3);
    });
    ASSERT_TRUE(run.Opened());
    // A click of 0.1 s: two frames of 0.05 s between press and release.
    const auto tap = [&run](int frame, const std::string& name) {
        run.At(frame, [&run, name] { DesktopRun::MouseButton(true, DesktopRun::WindowPoint(run.Find(name))); });
        run.At(frame + 2, [&run, name] { DesktopRun::MouseButton(false, DesktopRun::WindowPoint(run.Find(name))); });
    };
    const auto popup = [&run] { return run.Find("SaveCodePopup").GetComponent<game::SaveCodePopup>(); };
    const auto status = [&run] { return run.Find("SaveCodeStatus").GetComponent<engine::Text>()->GetText(); };
    std::string code, cutShort, wrapped;
    bool previewAfterCut = true, previewAfterWrap = false;
    tap(10, "SettingsButton");
    tap(25, "SaveCodeButton");
    tap(40, "SaveCodeCopyButton");
    run.At(45, [&] {
        code = Clipboard();
        ASSERT_GT(code.size(), 100u);
        SDL_SetClipboardText(code.substr(0, code.size() / 2).c_str());
    });
    tap(50, "SaveCodePasteButton");
    run.At(55, [&] {
        cutShort = status();
        previewAfterCut = popup()->Previewing();
        std::string lines;
        for (std::size_t i = 0; i < code.size(); i += 40) lines += code.substr(i, 40) + "\r\n";
        SDL_SetClipboardText(lines.c_str());
    });
    tap(60, "SaveCodePasteButton");
    run.At(65, [&] {
        wrapped = status();
        previewAfterWrap = popup()->Previewing();
    });
    run.Play();
    EXPECT_TRUE(code.starts_with("EGGSAVE-1-")) << code;
    EXPECT_TRUE(code.ends_with("-EGGEND")) << code;
    EXPECT_NE(cutShort.find("cut short"), std::string::npos) << cutShort;
    EXPECT_FALSE(previewAfterCut);
    EXPECT_TRUE(previewAfterWrap) << wrapped;
}

} // namespace
