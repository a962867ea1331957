// The depot (also "the pipe"): holds the eggs the floors deliver, sends them off in
// pooled trucks when one is due, and owns the selling side's formulas: truck
// capacity, rate and speed, the next depot level's price and the price of one egg.
#pragma once

#include "engine/render/TextMesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

#include <cstdint>
#include <vector>

namespace game {

class Truck;

class Depot : public engine::Behaviour<Depot> {
public:
    // The scene's depot, found on first use and again while nothing is cached.
    static Depot* Instance();
    static void ResetStatics();
    // The top depot level: one more and a truck's capacity is no longer a finite number.
    static constexpr int32_t kMaxLevel = 1159;

    double Amount = 0;
    int32_t Level = 0;
    engine::Ref<engine::Transform> SpawnPoint;
    engine::Ref<Truck> TruckTemplate;
    engine::Ref<engine::TextMesh> AmountText;
    float SpeedMultiplier = 1;
    engine::Ref<engine::Transform> UpgradeAvailableImage;

    void AddEggs(double amount);
    void Speedup() { SpeedMultiplier = 4; }
    // Buys the next depot level when the balance allows it.
    void Upgrade();

    double GetNextLevelUpgradePrice(int level) const;
    double GetCapacity() const { return GetCapacity(Level); }
    double GetCapacity(int level) const;
    double GetPricePerOneEgg() const;
    float GetSpawnsPerSecond() const;
    float GetTruckDelay() const;
    float GetTruckSpeed() const;

    // Every truck this depot created, on the road or not (for the runner and tests).
    const std::vector<engine::Ref<Truck>>& Trucks() const { return m_trucksPool; }
    double LastAmount() const { return m_lastAmount; }
    // Every egg ever added to this depot (for checking that no egg is lost on the way).
    double EggsAdded() const { return m_eggsAdded; }

    void Remap(const engine::CloneMap& map) override;
    void Awake() override;
    void Update() override;

private:
    void UpdateAmountText();
    void UpdateUpgradeArrow();
    void SpawnTruck(double amount);
    void OnGameLoad();
    void OnGameSave();
    void OnGameReset();
    void OnMoneyAmountChanged(double);

    std::vector<engine::Ref<Truck>> m_trucksPool;
    float m_lastSpawnElapsed = 0;
    double m_lastAmount = 0;
    double m_eggsAdded = 0;
};

} // namespace game
