/*
 * Starts the game's shared state over within a session. The clock ends first: its destructor drops
 * its subscriptions, among them one still waiting for the backend's login, before the
 * BackendController is reset.
 */
#include "game/core/GameStatics.h"

#include "game/core/BigNumbers.h"
#include "game/core/GameController.h"
#include "game/core/GameOptions.h"
#include "game/core/TimeController.h"
#include "game/production/FloorManager.h"
#include "game/selling/Depot.h"
#include "game/selling/PlayerLevel.h"
#include "game/services/Ad2XIncome.h"
#include "game/services/AdController.h"
#include "game/services/BackendController.h"
#include "game/services/GameConfig.h"
#include "game/ui/GlobalSoundManager.h"
#include "game/ui/PlayStatistics.h"
#include "game/ui/UIPopup.h"

namespace game {

void ResetGameStatics() {
    TimeController::DestroyInstance();
    AdController::ResetStatics();
    Ad2XIncome::ResetStatics();
    GameConfig::ResetStatics();
    BackendController::ResetStatics();
    GameController::ResetStatics();
    UIPopup::ResetStatics();
    FloorManager::ResetStatics();
    Depot::ResetStatics();
    PlayerLevel::ResetStatics();
    GlobalSoundManager::ResetStatics();
    GameOptions::ResetStatics();
    PlayStatistics::ResetStatics();
    // The notation is set in BigNumbers itself, so resetting GameOptions does not undo it.
    // Suffixes matches the default of GameOptions.
    BigNumbers::SetNotation(BigNumbers::Notation::Suffixes);
}

} // namespace game
