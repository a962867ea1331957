#include "game/core/GameStatics.h"

#include "game/core/TimeController.h"
#include "game/services/Ad2XIncome.h"
#include "game/services/AdController.h"
#include "game/services/BackendController.h"
#include "game/services/GameConfig.h"
#include "game/core/GameController.h"

namespace game {

void ResetGameStatics() {
    TimeController::DestroyInstance();
    AdController::ResetStatics();
    Ad2XIncome::ResetStatics();
    GameConfig::ResetStatics();
    BackendController::ResetStatics();
    GameController::ResetStatics();
}

} // namespace game
