// The desktop game's services around one game session: the preferences store, the
// analytics file (or, against a server, the analytics uploader) and the embedded backend in the user's data folder, and the house-ad
// network. main() runs it; the desktop tests run the very same wiring in-process.
#pragma once

#include "engine/loop/Engine.h"
#include "engine/reactive/Subscription.h"
#include "engine/store/PreferencesStore.h"
#include "platform/sdl/SdlApp.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace game {
class CloudSync;
class GameSession;
} // namespace game
namespace sdk {
class BackendAnalytics;
class BackendClient;
class HouseAdNetwork;
class HttpBackendClient;
} // namespace sdk

namespace eggtower {

class DesktopGame {
public:
    // The file of the preferences store in a data folder.
    static std::filesystem::path StoreFile(const std::filesystem::path& dataFolder);
    // A store over that file, keyed as the game keys it (not yet loaded).
    static std::unique_ptr<engine::PreferencesStore> OpenStore(const std::filesystem::path& dataFolder);

    // The server the game plays against: `option` (a URL, remembered in the data folder,
    // or "embedded", which forgets it), else the remembered one; empty for the
    // embedded backend.
    static std::string ChooseServer(const std::filesystem::path& dataFolder, const std::string& option);

    // Call after app.Open(engine) succeeded: loads the store (the one in the data folder
    // unless one is given) and builds the scene.
    DesktopGame(platform::SdlApp& app, engine::Engine& engine, std::unique_ptr<engine::PreferencesStore> store = {});
    // Takes the scene down and writes what the store still holds.
    ~DesktopGame();
    DesktopGame(const DesktopGame&) = delete;
    DesktopGame& operator=(const DesktopGame&) = delete;

    // The app's exit status: 1 (with an error line) when the final save failed.
    int Run(const platform::SdlApp::FrameHook& onFrame = {});

    game::GameSession& Session() { return *m_session; }
    engine::PreferencesStore& Store() { return *m_store; }

private:
    // Analytics batched to the server, sent on the engine's frames, pauses and quit.
    void UploadAnalytics(sdk::HttpBackendClient& http, const std::filesystem::path& dataFolder);
    // The cloud save against the server, started once the login has succeeded.
    void SyncSaves(sdk::HttpBackendClient& http);
    void StartSession();
    // At the end of a run: sends what is left and waits briefly for the answers.
    void FinishUpload();

    platform::SdlApp& m_app;
    engine::Engine& m_engine;
    std::unique_ptr<engine::PreferencesStore> m_store;
    std::unique_ptr<sdk::BackendClient> m_backend;
    std::shared_ptr<sdk::HouseAdNetwork> m_ads;
    std::shared_ptr<sdk::BackendAnalytics> m_uploader;
    engine::Subscription m_uploaderTicks, m_uploaderPauses, m_uploaderQuits;
    std::unique_ptr<game::CloudSync> m_cloud;
    std::function<void()> m_pendingAdopt; // another progress (the cloud's, a backup) replaces the game's next

    std::unique_ptr<game::GameSession> m_session;
};

} // namespace eggtower
