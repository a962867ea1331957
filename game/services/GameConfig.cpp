/*
 * Keeps the ad switch in the saved preferences and announces each assignment, even one that
 * repeats the stored value.
 */
#include "game/services/GameConfig.h"

#include "engine/scene/Scene.h"
#include "game/core/Prefs.h"
#include "game/core/SaveKeys.h"

namespace game {

GameConfig* GameConfig::Instance() { return engine::Context::Current().FindCached<GameConfig>(); }

namespace {
// A type of its own, since the context finds objects by type and a bare bool event would not be
// distinct.
struct AllowAdEvent {
    engine::Event<bool> changed;
};
} // namespace

engine::Event<bool>& GameConfig::OnAllowADChanged() { return engine::Context::Current().Get<AllowAdEvent>().changed; }

bool GameConfig::AllowAD() { return Prefs().GetBool(keys::AllowAd, true); }

void GameConfig::SetAllowAD(bool allow) {
    Prefs().SetBool(keys::AllowAd, allow);
    OnAllowADChanged().Raise(allow);
}

void GameConfig::ResetStatics() { engine::Context::Current().Reset<engine::CachedObject<GameConfig>>(); }

} // namespace game
