/*
 * Wires the services around one game session and runs it until quit. The constructor loads the
 * store, picks either a server client or the embedded backend, and builds the session last, on top
 * of both. Replacing the progress is deferred: callbacks from the session or the cloud save only
 * park a function in m_pendingAdopt, and the frame hook in Run carries it out between frames. With
 * a server, the uploader and the cloud save hold references to the client that m_backend owns, so
 * the destructor takes them down before it.
 */
#include "apps/eggtower/DesktopGame.h"

#include "engine/log/Log.h"
#include "game/core/Settings.h"
#include "game/scene/GameSession.h"
#include "game/services/CloudSync.h"
#include "game/ui/CloudSavePopup.h"
#include "platform/posix/FileStorage.h"
#include "platform/posix/SodiumAuthenticator.h"
#include "sdk/ads/HouseAdNetwork.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/analytics/BackendAnalytics.h"
#include "sdk/analytics/FileAnalytics.h"
#include "sdk/backend/EmbeddedBackend.h"
#include "sdk/backend/HttpBackendClient.h"

#include <chrono>
#include <fstream>
#include <thread>

namespace eggtower {

std::filesystem::path DesktopGame::StoreFile(const std::filesystem::path& dataFolder) {
    return dataFolder / "preferences";
}

std::unique_ptr<engine::PreferencesStore> DesktopGame::OpenStore(const std::filesystem::path& dataFolder) {
    return std::make_unique<engine::PreferencesStore>(
        std::make_unique<platform::FileStorage>(StoreFile(dataFolder)),
        std::make_shared<platform::SodiumAuthenticator>(game::Settings::Get().storeKey));
}

// An option wins over the remembered address. An option with another scheme yields the embedded
// backend for this run but leaves the file alone, so the next run without an option goes back to
// the remembered server.
std::string DesktopGame::ChooseServer(const std::filesystem::path& dataFolder, const std::string& option) {
    const auto file = dataFolder / "server-url";
    // Collects errors so that the filesystem calls do not throw: a folder that cannot be created
    // costs only the remembering, and the address still applies to this run.
    std::error_code ignored;
    if (option == "embedded") {
        std::filesystem::remove(file, ignored);
        return {};
    }
    if (!option.empty()) {
        if (!option.starts_with("http://") && !option.starts_with("https://")) {
            engine::Log::Warning("--server needs an http:// or https:// address; using the embedded backend");
            return {};
        }
        std::filesystem::create_directories(dataFolder, ignored);
        std::ofstream(file) << option << '\n';
        return option;
    }
    std::string remembered;
    std::ifstream in(file);
    // A missing or empty file leaves the string empty, which fails both scheme tests below and so
    // selects the embedded backend.
    std::getline(in, remembered);
    return remembered.starts_with("http://") || remembered.starts_with("https://") ? remembered : std::string();
}

DesktopGame::DesktopGame(platform::SdlApp& app, engine::Engine& engine,
                         std::unique_ptr<engine::PreferencesStore> store)
    : m_app(app), m_engine(engine), m_store(std::move(store)) {
    const std::filesystem::path folder = app.DataFolder();
    if (!m_store) m_store = OpenStore(folder);
    // Loaded before the engine gets the store and before StartSession, so the scene is built from
    // the saved values.
    m_store->Load();
    engine.SetStore(m_store.get());
    if (const std::string server = ChooseServer(folder, app.GetOptions().server); !server.empty()) {
        sdk::HttpBackendOptions options;
        options.baseUrl = server;
        options.titleId = game::Settings::Get().backendTitleId;
        auto http = std::make_unique<sdk::HttpBackendClient>(engine.Queue(), options);
        UploadAnalytics(*http, folder);
        SyncSaves(*http);
        // Moving the pointer leaves the client at the same address, so the references captured by
        // UploadAnalytics and SyncSaves stay valid.
        m_backend = std::move(http);
        engine::Log::Info(engine::Format("Backend: eggtower-server at {0}", server));
    } else {
        sdk::Analytics::Install(std::make_unique<sdk::FileAnalytics>(folder / "analytics.jsonl"));
        m_backend = std::make_unique<sdk::EmbeddedBackend>(engine.Queue(), folder / "backend");
    }

    // Quick fills and short videos: a desktop player should not wait long for a house ad.
    sdk::HouseAdOptions ads;
    ads.RewardedFill.DelaySeconds = 2;
    ads.InterstitialFill.DelaySeconds = 3;
    ads.RewardedDurationSeconds = 5;
    ads.InterstitialCloseDelaySeconds = 2;
    m_ads = std::make_shared<sdk::HouseAdNetwork>(ads);

    StartSession();
}

void DesktopGame::StartSession() {
    game::GameSession::Options options{m_ads, m_backend.get()};
    // A restored backup or an imported code restarts the game the way the cloud's does.
    options.restart = [this](std::function<void()> replaceStore) { m_pendingAdopt = std::move(replaceStore); };
    // The new session is constructed before the assignment would destroy an old one. Run therefore
    // resets m_session first, so that two sessions never share the engine.
    m_session = std::make_unique<game::GameSession>(m_engine, std::move(options));
}

void DesktopGame::SyncSaves(sdk::HttpBackendClient& http) {
    game::CloudSync::Hooks hooks = game::CloudSync::RequestsOf(http);
    // Looks the session up through this at the time of the call: the first one does not exist yet
    // when the hook is set, and a later adoption replaces it.
    hooks.ask = [this](const game::SaveFigures& local, const game::SaveFigures& cloud, game::CloudSync::Choose choose) {
        m_session->Objects().cloudSavePopup->Ask(local, cloud, std::move(choose));
    };
    // Between two frames (after the presented one): never inside the engine's tick,
    // which runs the very scene that would be torn down.
    hooks.adopt = [this](std::function<void()> replaceStore) { m_pendingAdopt = std::move(replaceStore); };
    m_cloud = std::make_unique<game::CloudSync>(*m_store, std::move(hooks));
    m_cloud->Follow(m_engine, [&http] { return http.IsLoggedIn(); });
}

void DesktopGame::UploadAnalytics(sdk::HttpBackendClient& http, const std::filesystem::path& dataFolder) {
    sdk::BackendAnalytics::Options options;
    options.queueFile = dataFolder / "analytics-unsent.jsonl";
    // The uploader knows no client, only this function; http must therefore outlive it.
    m_uploader = std::make_shared<sdk::BackendAnalytics>(
        [&http](sdk::protocol::EventsRequest events, sdk::BackendAnalytics::OnSent onSent,
                sdk::BackendClient::OnError onError) {
            http.SendEvents(std::move(events), std::move(onSent), std::move(onError));
        },
        std::move(options));
    sdk::Analytics::InstallShared(m_uploader);
    m_uploaderTicks = m_engine.EveryUpdate().Subscribe([this](float) { m_uploader->Tick(); });
    m_uploaderPauses = m_engine.PauseEvents().Subscribe([this](bool paused) {
        if (paused) m_uploader->Flush();
    });
    m_uploaderQuits = m_engine.QuitEvents().Subscribe([this] { m_uploader->Flush(); });
}

// Does nothing with the embedded backend. Otherwise m_cloud exists too, since the constructor sets
// up both in the same branch.
void DesktopGame::FinishUpload() {
    if (!m_uploader) return;
    m_uploader->Flush();
    m_cloud->PushNow();
    // The last batch and save get a moment to arrive; events that do not are kept for the
    // next run, and the save is pushed again after the next login.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while ((m_uploader->Sending() || m_cloud->Busy()) && std::chrono::steady_clock::now() < deadline) {
        // The frame loop has ended, so nothing else drains the queue the client was given; without
        // this call its answers would go unseen and the loop would run the full two seconds. It
        // stops sooner once both are idle.
        m_engine.Queue().Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The order matters: the session goes first because it may still write to the store, which is then
// detached from the engine and flushed. The cloud save goes before the client and the store it
// refers to.
DesktopGame::~DesktopGame() {
    m_session.reset();
    m_engine.SetStore(nullptr);
    m_store->Flush();
    m_cloud.reset();
    // The subscribed callbacks dereference m_uploader, so they are dropped before it is.
    m_uploaderTicks = {};
    m_uploaderPauses = {};
    m_uploaderQuits = {};
    // Analytics was handed the same shared pointer, so it has to let go as well before the reset
    // below can end the uploader.
    sdk::Analytics::Install(nullptr);
    m_uploader.reset(); // before the client it sends through
    m_ads.reset();
    m_backend.reset();
}

int DesktopGame::Run(const platform::SdlApp::FrameHook& onFrame) {
    int status = m_app.Run(m_engine, [this, &onFrame](int frame) {
        if (m_pendingAdopt) {
            const auto replaceStore = std::move(m_pendingAdopt);
            // A moved-from std::function has no guaranteed state, so it is emptied explicitly.
            // Doing so before the call also keeps a request made during the restart for the next
            // frame.
            m_pendingAdopt = nullptr;
            m_session.reset(); // what it writes on the way out is replaced next
            replaceStore();
            StartSession();
        }
        if (onFrame) onFrame(frame);
    });
    FinishUpload();
    // The quit has tried to save; what is still unsaved is lost, and the exit says so.
    if (m_store->IsDirty() && !m_store->Flush()) {
        engine::Log::Error("The game quits without saving: progress cannot be saved: " + m_store->SaveError());
        if (status == 0) status = 1;
    }
    return status;
}

} // namespace eggtower
