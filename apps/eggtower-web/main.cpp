// The browser game: the real scene on a canvas. The store lives in localStorage (the
// desktop's format and MAC). Served by eggtower-server (now or on an earlier visit), the
// game logs in to it, takes its clock and sends it analytics; served by a plain file
// server, the backend runs inside the page. Against the server the save follows the
// player across devices (CloudSync): pulled after login, pushed in the background and
// when the page is hidden. The house ads run their tasks on the main thread each frame
// (the browser build has no threads). A screen reader finds the balance, the popup that
// opened and its buttons in the page's hidden accessible elements.
#include "engine/loop/Engine.h"
#include "engine/store/PreferencesStore.h"
#include "game/core/Settings.h"
#include "game/scene/GameSession.h"
#include "game/services/CloudSync.h"
#include "game/ui/CloudSavePopup.h"
#include "game/ui/ScreenReaderFeed.h"
#include "platform/web/FetchBackendClient.h"
#include "platform/web/PageBackend.h"
#include "platform/web/WebAnalytics.h"
#include "platform/web/WebApp.h"
#include "platform/web/WebAuthenticator.h"
#include "platform/web/WebScreenReader.h"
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
    std::unique_ptr<game::CloudSync> cloud;
    std::function<void()> pendingAdopt; // another progress (the cloud's, a backup) replaces the game's next
    platform::WebScreenReader reader{engine.Queue()};
    game::ScreenReaderFeed readerFeed{engine, reader};

    void StartSession() {
        game::GameSession::Options options{ads, backend.get()};
        // A restored backup or an imported code restarts the game the way the cloud's does.
        options.restart = [this](std::function<void()> replaceStore) { pendingAdopt = std::move(replaceStore); };
        session = std::make_unique<game::GameSession>(engine, std::move(options));
        readerFeed.Attach(session->Objects());
    }

    // The cloud save through the server: started once the login has succeeded.
    void SyncSaves(platform::FetchBackendClient& client) {
        game::CloudSync::Hooks hooks = game::CloudSync::RequestsOf(client);
        hooks.ask = [this](const game::SaveFigures& local, const game::SaveFigures& cloud,
                           game::CloudSync::Choose choose) {
            session->Objects().cloudSavePopup->Ask(local, cloud, std::move(choose));
        };
        // Between two frames: never inside the tick that runs the scene to be replaced.
        hooks.adopt = [this](std::function<void()> replaceStore) { pendingAdopt = std::move(replaceStore); };
        cloud = std::make_unique<game::CloudSync>(*store, std::move(hooks));
        cloud->Follow(engine, [&client] { return client.IsLoggedIn(); });
    }

    void BeforeTick() {
        if (pendingAdopt) {
            const auto replaceStore = std::move(pendingAdopt);
            pendingAdopt = nullptr;
            session.reset(); // what it writes on the way out is replaced next
            replaceStore();
            StartSession();
        }
        ads->RunDueTasks();
    }
};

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
        auto client = std::make_unique<platform::FetchBackendClient>(web.engine.Queue(), options);
        web.SyncSaves(*client);
        web.backend = std::move(client);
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

    web.StartSession();
    web.app.Run(web.engine, [] { web.BeforeTick(); });
    return 0;
}
