#include "apps/eggtower/DesktopGame.h"

#include "game/core/Settings.h"
#include "game/scene/GameSession.h"
#include "platform/posix/FileStorage.h"
#include "platform/posix/SodiumAuthenticator.h"
#include "sdk/ads/HouseAdNetwork.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/analytics/FileAnalytics.h"
#include "engine/log/Log.h"
#include "sdk/backend/EmbeddedBackend.h"
#include "sdk/backend/HttpBackendClient.h"

#include <fstream>

namespace eggtower {

std::filesystem::path DesktopGame::StoreFile(const std::filesystem::path& dataFolder) {
    return dataFolder / "preferences";
}

std::unique_ptr<engine::PreferencesStore> DesktopGame::OpenStore(const std::filesystem::path& dataFolder) {
    return std::make_unique<engine::PreferencesStore>(
        std::make_unique<platform::FileStorage>(StoreFile(dataFolder)),
        std::make_shared<platform::SodiumAuthenticator>(game::Settings::Get().storeKey));
}

std::string DesktopGame::ChooseServer(const std::filesystem::path& dataFolder, const std::string& option) {
    const auto file = dataFolder / "server-url";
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
    std::getline(in, remembered);
    return remembered.starts_with("http://") || remembered.starts_with("https://") ? remembered : std::string();
}

DesktopGame::DesktopGame(platform::SdlApp& app, engine::Engine& engine) : m_app(app), m_engine(engine) {
    const std::filesystem::path folder = app.DataFolder();
    m_store = OpenStore(folder);
    m_store->Load();
    engine.SetStore(m_store.get());
    sdk::Analytics::Install(std::make_unique<sdk::FileAnalytics>(folder / "analytics.jsonl"));
    if (const std::string server = ChooseServer(folder, app.GetOptions().server); !server.empty()) {
        sdk::HttpBackendOptions options;
        options.baseUrl = server;
        options.titleId = game::Settings::Get().backendTitleId;
        m_backend = std::make_unique<sdk::HttpBackendClient>(engine.Queue(), options);
        engine::Log::Info(engine::Format("Backend: eggtower-server at {0}", server));
    } else {
        m_backend = std::make_unique<sdk::EmbeddedBackend>(engine.Queue(), folder / "backend");
    }

    // Quick fills and short videos: a desktop player should not wait long for a house ad.
    sdk::HouseAdOptions ads;
    ads.RewardedFill.DelaySeconds = 2;
    ads.InterstitialFill.DelaySeconds = 3;
    ads.RewardedDurationSeconds = 5;
    ads.InterstitialCloseDelaySeconds = 2;
    m_ads = std::make_shared<sdk::HouseAdNetwork>(ads);

    m_session =
        std::make_unique<game::GameSession>(engine, game::GameSession::Options{m_ads, m_backend.get()});
}

DesktopGame::~DesktopGame() {
    m_session.reset();
    m_engine.SetStore(nullptr);
    m_store->Flush();
    sdk::Analytics::Install(nullptr);
    m_ads.reset();
    m_backend.reset();
}

int DesktopGame::Run(const platform::SdlApp::FrameHook& onFrame) {
    return m_app.Run(m_engine, onFrame);
}

} // namespace eggtower
