// Builds the whole game scene in code, the way a scene file would hold it: the
// managers, the world (floors along −z under the depot and its road), the
// templates (floor, hatcheries, chicken, truck, floating texts) and the interface
// (balance, player level, bottom buttons, popups). Every reference field is wired
// here; this is the one place to change the layout.
#pragma once

#include "engine/scene/Scene.h"

#include <string_view>

namespace game {

class GameController;
class Depot;
class FloorManager;
class PlayerLevel;
class AdController;
class Ad2XIncome;
class LevelUpPopup;
class OfflineIncomePopup;
class SuperHoneyPopup;
class CloudSavePopup;
class UpgradeFloorPopup;
class UpgradePipePopup;
class SaveFailureBanner;
class AchievementTracker;

struct GameSceneObjects {
    engine::Ref<GameController> gameController;
    engine::Ref<Depot> depot;
    engine::Ref<FloorManager> floorManager;
    engine::Ref<PlayerLevel> playerLevel;
    engine::Ref<Ad2XIncome> boost;
    engine::Ref<LevelUpPopup> levelUpPopup;
    engine::Ref<OfflineIncomePopup> offlineIncomePopup;
    engine::Ref<SuperHoneyPopup> prestigePopup;
    engine::Ref<CloudSavePopup> cloudSavePopup;
    engine::Ref<UpgradeFloorPopup> floorPopup;
    engine::Ref<UpgradePipePopup> depotPopup;
    engine::Ref<engine::GameObject> camera;
    engine::Ref<engine::GameObject> ground;
    engine::Ref<engine::GameObject> canvas;
    engine::Ref<engine::GameObject> adOverlayCanvas;
    engine::Ref<SaveFailureBanner> saveFailureBanner;
    engine::Ref<AchievementTracker> achievements;
};

// Hatchery thresholds of the scene, lowest first (one hatchery look each).
inline constexpr int kHatcheryThresholds[] = {1, 50, 100, 150, 250, 300};

// Builds the scene into an empty, not yet loaded scene; the caller then calls Load().
GameSceneObjects BuildGameScene(engine::Scene& scene);

} // namespace game
