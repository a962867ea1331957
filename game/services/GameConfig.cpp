#include "game/services/GameConfig.h"

#include "engine/scene/Scene.h"
#include "game/core/Prefs.h"
#include "game/core/SaveKeys.h"

namespace game {

engine::Ref<GameConfig> GameConfig::m_instance;

GameConfig* GameConfig::Instance() {
    if (!m_instance)
        if (engine::Scene* s = engine::Scene::Current()) m_instance = s->FindObjectOfType<GameConfig>();
    return m_instance.Get();
}

engine::Event<bool>& GameConfig::OnAllowADChanged() {
    static engine::Event<bool> event;
    return event;
}

bool GameConfig::AllowAD() { return Prefs().GetBool(keys::AllowAd, true); }

void GameConfig::SetAllowAD(bool allow) {
    Prefs().SetBool(keys::AllowAd, allow);
    OnAllowADChanged().Raise(allow);
}

void GameConfig::ResetStatics() { m_instance.Reset(); }

} // namespace game
