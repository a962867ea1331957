// The browser game: the real scene on a canvas. The store lives in localStorage (the
// desktop's format and MAC). Served by eggtower-server (now or on an earlier visit), the
// game logs in to it, takes its clock and sends it analytics; served by a plain file
// server, the backend runs inside the page. The house ads run their tasks on the main
// thread each frame (the browser build has no threads).
#include "engine/loop/Engine.h"
#include "engine/store/PreferencesStore.h"
#include "game/core/Settings.h"
#include "game/scene/GameSession.h"
#include "platform/web/FetchBackendClient.h"
#include "platform/web/PageBackend.h"
#include "platform/web/WebAnalytics.h"
#include "platform/web/WebApp.h"
#include "platform/web/WebAuthenticator.h"
#include "platform/web/WebStorage.h"
#include "sdk/ads/HouseAdNetwork.h"

#include <functional>
#include <memory>

namespace {

// Everything the running game needs; lives until the page goes away.
struct WebGame {
    engine::Engine engine;
    platform::WebApp app;
    std::unique_ptr<engine::PreferencesStore> store;
    std::unique_ptr<sdk::BackendClient> backend;
    std::shared_ptr<sdk::HouseAdNetwork> ads;
    std::unique_ptr<game::GameSession> session;
    std::function<void()> pendingRestart; // a backup or an imported code replaces the game's next
};

void StartSession(WebGame& web) {
    game::GameSession::Options options{web.ads, web.backend.get()};
    options.restart = [&web](std::function<void()> replaceStore) { web.pendingRestart = std::move(replaceStore); };
    web.session = std::make_unique<game::GameSession>(web.engine, std::move(options));
}

} // namespace

int main() {
    static WebGame web; // the page keeps calling into it after main returns
    const game::Settings& settings = game::Settings::Get();
    web.app.Open(web.engine);
    web.store = std::make_unique<engine::PreferencesStore>(
        std::make_unique<platform::WebStorage>("eggtower.preferences"),
        std::make_shared<platform::WebAuthenticator>(settings.storeKey));
    web.store->Load();
    web.engine.SetStore(web.store.get());
    if (platform::FetchBackendClient::PageUsesServer()) {
        platform::FetchBackendOptions options;
        options.titleId = settings.backendTitleId;
        web.backend = std::make_unique<platform::FetchBackendClient>(web.engine.Queue(), options);
        sdk::Analytics::Install(std::make_unique<platform::WebAnalytics>());
    } else {
        web.backend = std::make_unique<platform::PageBackend>(web.engine.Queue(), settings.backendTitleId);
    }

    // As on the desktop: quick fills and short videos.
    sdk::HouseAdOptions ads;
    ads.Executor = sdk::HouseAdExecutor::CallerThread;
    ads.RewardedFill.DelaySeconds = 2;
    ads.InterstitialFill.DelaySeconds = 3;
    ads.RewardedDurationSeconds = 5;
    ads.InterstitialCloseDelaySeconds = 2;
    web.ads = std::make_shared<sdk::HouseAdNetwork>(ads);

    StartSession(web);
    web.app.Run(web.engine, [] {
        // Between two frames: never inside the tick that runs the scene being replaced.
        if (web.pendingRestart) {
            const auto replaceStore = std::move(web.pendingRestart);
            web.pendingRestart = nullptr;
            web.session.reset();
            replaceStore();
            StartSession(web);
        }
        web.ads->RunDueTasks();
    });
    return 0;
}
