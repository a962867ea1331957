// The player level: eggs sold count towards the next level's threshold; at the
// threshold the total is held, the level-up button becomes clickable and the rays
// show, and the level rises only when DoLevelup() is called (by the level-up popup).
#pragma once

#include "engine/reactive/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

#include <cstdint>

namespace game {

class PlayerLevel : public engine::Behaviour<PlayerLevel> {
public:
    // The scene's player level, found on first use and again after it was destroyed.
    static PlayerLevel* Instance();
    static void ResetStatics();
    // The top player level: the next threshold would not be a finite number.
    static constexpr int32_t kMaxLevel = 1495;

    int32_t CurrentLevel = 1;
    double TotalSoldAmount = 0;
    engine::Ref<engine::Image> Progress;
    engine::Ref<engine::Button> LevelupButton;
    engine::Ref<engine::Text> LevelText;
    engine::Ref<engine::Transform> LevelUpRays;
    // Raised after every level-up with the new level.
    engine::Event<int32_t> OnPlayerLevelUp;

    // The total sold amount at which level begins.
    double GetAmountForLevel(int level) const;
    double GetLevelUpReward() const;
    // Raises the level by one; checks nothing and pays nothing.
    void DoLevelup();

    void Remap(const engine::CloneMap& map) override { map(Progress, LevelupButton, LevelText, LevelUpRays); }
    void Awake() override;
    void Start() override;

private:
    double NextLevelAmount() const { return GetAmountForLevel(CurrentLevel + 1); }
    double CurrentLevelAmount() const { return GetAmountForLevel(CurrentLevel); }
    void UpdateView();
    void UpdateLevelText();
    void OnSold(double amount);
    void OnGameLoad();
    void OnGameSave();
    void OnGameReset();

};

} // namespace game
