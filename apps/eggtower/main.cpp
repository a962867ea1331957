// The desktop game: the real scene in an SDL window. The store, the analytics file and
// the embedded backend's accounts live in the user's data folder
// ($XDG_DATA_HOME/eggtower, else ~/.local/share/eggtower). See platform/sdl/SdlApp.h
// for the options (--size, --frames, --screenshot, --stats ...).
#include "engine/loop/Engine.h"
#include "engine/store/PreferencesStore.h"
#include "game/core/Settings.h"
#include "game/scene/GameSession.h"
#include "platform/posix/FileStorage.h"
#include "platform/posix/SodiumAuthenticator.h"
#include "platform/sdl/SdlApp.h"
#include "sdk/ads/HouseAdNetwork.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/analytics/FileAnalytics.h"
#include "sdk/backend/EmbeddedBackend.h"

#include <memory>

int main(int argc, char** argv) {
    int exitCode = 0;
    auto options = platform::SdlApp::ParseOptions(argc, argv, exitCode);
    if (!options) return exitCode;
    engine::Engine engine;
    platform::SdlApp app(*options);
    if (int code = app.Open(engine)) return code;

    const auto folder = app.DataFolder();
    engine::PreferencesStore store(std::make_unique<platform::FileStorage>(folder / "preferences"),
                                   std::make_shared<platform::SodiumAuthenticator>(game::Settings::Get().storeKey));
    store.Load();
    engine.SetStore(&store);
    sdk::Analytics::Install(std::make_unique<sdk::FileAnalytics>(folder / "analytics.jsonl"));
    sdk::EmbeddedBackend backend(engine.Queue(), folder / "backend");

    sdk::HouseAdOptions adOptions;
    adOptions.RewardedFill.DelaySeconds = 2;
    adOptions.InterstitialFill.DelaySeconds = 3;
    adOptions.RewardedDurationSeconds = 5;
    adOptions.InterstitialCloseDelaySeconds = 2;
    auto ads = std::make_shared<sdk::HouseAdNetwork>(adOptions);

    int code = 0;
    {
        game::GameSession session(engine, {ads, &backend});
        code = app.Run(engine);
    }
    engine.SetStore(nullptr);
    store.Flush();
    sdk::Analytics::Install(nullptr);
    return code;
}
