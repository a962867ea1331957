#include "game/core/GameStatics.h"

#include "game/core/TimeController.h"
#include "game/services/Ad2XIncome.h"
#include "game/services/AdController.h"
#include "game/services/BackendController.h"
#include "game/services/GameConfig.h"
#include "game/core/GameController.h"
#include "game/ui/UIPopup.h"
#include "game/production/FloorManager.h"
#include "game/selling/Depot.h"
#include "game/selling/PlayerLevel.h"
#include "game/ui/GlobalSoundManager.h"
#include "game/ui/OfflineIncomePopup.h" // GameController.h needs the complete popup type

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
}

} // namespace game
