// One production floor: its stage and level, its chickens, hatchery and labels, and
// the economic formulas of production (chickens, speeds, eggs per trip, prices).
// Every finished chicken trip is booked here and its eggs go to the depot.
#pragma once

#include "engine/loop/Routine.h"
#include "engine/math/Vector.h"
#include "engine/reactive/Subscription.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "game/core/Economy.h"

#include <cstdint>
#include <vector>

namespace game {

class Chicken;
class Hatchery;
class SpriteButton;

class Floor : public engine::Behaviour<Floor> {
public:
    static constexpr int32_t kMaxLevel = Economy::kMaxFloorLevel;

    int32_t Stage = 1;
    int32_t Level = 1;
    engine::Ref<engine::TextMesh> LevelName;
    engine::Ref<engine::TextMesh> ProductivityText;
    engine::Ref<SpriteButton> UpgradeButton;
    std::vector<engine::Ref<Chicken>> Chickens;
    engine::Ref<engine::ParticleEmitter> Particles;
    engine::Ref<engine::Transform> UpgradeAvailableImage;
    engine::Ref<Chicken> ChickenTemplate;
    engine::Ref<engine::TextMesh> HiveIncomeTextTemplate;

    // Where a chicken starts and ends each trip; a new random z on every read.
    engine::Vec3 ChickenExit();
    // The x of ChickenExit(), drawing its random z all the same (a walking-back chicken
    // asks every frame; the draw keeps the game's random sequence).
    float ChickenExitX();
    bool IsMaxLevel() const { return Level == kMaxLevel; }
    engine::Vec3 GetChickenDesination() const;
    // Books one finished trip of one chicken.
    void ChickenDone();
    // Replaces the floor's hatchery with a new copy of templ.
    void SetHatchery(Hatchery& templ);
    // Buys one level; the caller has checked the balance.
    void Upgrade();

    int32_t GetChickensAmountForLevel(int level) const;
    double GetAmountPerOne() const { return GetAmountPerOne(Level); }
    double GetAmountPerOne(int level) const;
    static double GetPrice(int stage);
    double GetLevelUpgradePrice(int level) const;
    float GetChickenSpeed() const;
    float GetFillSpeed() const;
    double CalculateHoneyPerSecond() const;
    // World bounds of the floor's visible parts, grown from an empty box at the origin.
    engine::Bounds GetSize() const;
    Hatchery* CurrentHatchery() const;

    // For tests and the runner.
    const std::vector<engine::Ref<engine::TextMesh>>& IncomeTextPool() const { return m_incomeTextPool; }
    int32_t ParticlesToEmit() const { return m_particlesToEmit; }

    void Remap(const engine::CloneMap& map) override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    static float GetPriceRate(int stage);
    static float ChickenSpeedForLevel(int level);
    double GetInitialProductivity() const;
    double GetProductivityMultiplier(int level) const;
    void AddChicken();
    void UpdateTitle();
    void UpdateProductivityText();
    void UpdateUpgradeArrow();
    void CreateIncomeText();
    engine::Routine EmitParticles();
    void OnMoneyAmountChanged(double);
    void UpgradeButtonClick();

    std::vector<engine::Ref<engine::TextMesh>> m_incomeTextPool;
    engine::Ref<Hatchery> m_hatchery;
    int32_t m_particlesToEmit = 0;
    // The eggs per second of the stage and level last asked for: hints read it every frame.
    mutable int32_t m_rateStage = 0, m_rateLevel = 0;
    mutable double m_rate = 0;
    // Held while the floor is enabled.
    engine::Subscription m_upgradeClick;
    engine::Subscription m_moneyChanged;
};

} // namespace game
