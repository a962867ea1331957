#include "game/scene/GameSession.h"

#include "engine/scene/GameObject.h"
#include "game/core/Prefs.h"
#include "game/core/SaveRules.h"
#include "game/scene/AdOverlay.h"
#include "game/services/Services.h"
#include "sdk/ads/AdNetwork.h"
#include "sdk/ads/HouseAdNetwork.h"
#include "sdk/analytics/Analytics.h"

namespace game {

GameSession::GameSession(engine::Engine& engine, Options options) {
    // The scene's context is this session's: a fresh one, nothing to reset. The services
    // go into it, so that a second session beside this one keeps its own.
    m_scene = std::make_unique<engine::Scene>(engine);
    engine::Context::Use use(m_scene->GetContext());
    // Before anything reads the save: values the game cannot reach are dropped here.
    Prefs().SetRule(IsReachableSaveValue);
    m_ads = options.ads ? options.ads : sdk::AdNetwork::Current();
    sdk::AdNetwork::SetCurrent(m_ads);
    Services::Get().backend = options.backend;
    Services::Get().restart = std::move(options.restart);
    if (options.analytics) sdk::Analytics::InstallShared(std::move(options.analytics));
    m_objects = BuildGameScene(*m_scene);
    // The house network shows its ads through the scene's overlay.
    if (auto* house = dynamic_cast<sdk::HouseAdNetwork*>(m_ads.get()))
        if (engine::GameObject* canvas = m_objects.adOverlayCanvas.Get())
            if (auto* overlay = canvas->GetComponentInChildren<AdOverlay>(true))
                house->SetPresenter(std::make_shared<AdOverlayPresenter>(engine.Queue(), *overlay));
    m_scene->Load();
}

GameSession::~GameSession() {
    if (auto* house = dynamic_cast<sdk::HouseAdNetwork*>(m_ads.get())) house->SetPresenter(nullptr);
    // The scene's context, with everything of the session in it, ends with the scene.
    engine::Context::Use use(m_scene->GetContext());
    m_scene.reset();
}

} // namespace game
