/*
 * Holds the stock of eggs, sends it off in truckloads and sells its own upgrades. AddEggs raises
 * the stock, and Update takes a load from it whenever the truck delay has passed, handing it to a
 * pooled truck. Level drives the upgrade price, capacity, delay and speed through Economy's
 * formulas. Stock and level are read from the preferences on Awake and written back when the game
 * controller announces a save.
 */
#include "game/selling/Depot.h"

#include "engine/loop/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/core/BigNumbers.h"
#include "game/core/Economy.h"
#include "game/core/GameController.h"
#include "game/core/Prefs.h"
#include "game/core/SaveKeys.h"
#include "game/selling/Truck.h"
#include "sdk/analytics/Analytics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

void Depot::Remap(const engine::CloneMap& map) {
    map(SpawnPoint, TruckTemplate, AmountText, UpgradeAvailableImage, m_trucksPool);
}

Depot* Depot::Instance() { return engine::Context::Current().FindCached<Depot>(); }

void Depot::ResetStatics() { engine::Context::Current().Reset<engine::CachedObject<Depot>>(); }

// --- formulas -------------------------------------------------------------------

double Depot::GetNextLevelUpgradePrice(int level) const { return Economy::DepotUpgradePrice(level); }

double Depot::GetCapacity(int level) const { return Economy::TruckCapacity(level); }

double Depot::GetPricePerOneEgg() const {
    GameController* gc = GameController::Instance();
    // Without a controller the price is worked out as for no super eggs.
    return Economy::PricePerEgg(gc ? gc->SuperEggs.Value() : 0.0);
}

float Depot::GetSpawnsPerSecond() const { return Economy::TruckSpawnsPerSecond(Level); }

float Depot::GetTruckDelay() const { return Economy::TruckDelay(Level, SpeedMultiplier); }

float Depot::GetTruckSpeed() const { return Economy::TruckSpeed(Level, SpeedMultiplier); }

// --- lifecycle ------------------------------------------------------------------

void Depot::Awake() {
    // Loading comes first, since the label and the arrow are drawn from Amount and Level.
    OnGameLoad();
    UpdateAmountText();
    UpdateUpgradeArrow();
    if (GameController* gc = GameController::Instance()) {
        Subscriptions() += gc->OnGameSave.Subscribe([this] { OnGameSave(); });
        Subscriptions() += gc->MoneyAmountChanged.Subscribe([this](double v) { OnMoneyAmountChanged(v); });
        Subscriptions() += gc->OnGameReset.Subscribe([this] { OnGameReset(); });
    }
}

void Depot::Update() {
    const float dt = GetEngine().GetTime().DeltaTime();
    // The boost decays by 2 a second and may end just below 1 for one frame.
    if (SpeedMultiplier > 1)
        SpeedMultiplier -= 2 * dt;
    else
        SpeedMultiplier = 1;
    // The time goes on counting while the depot is empty, so after a long wait the first eggs
    // leave on the next update.
    m_lastSpawnElapsed += dt;
    if (m_lastSpawnElapsed >= GetTruckDelay() && Amount > 0) {
        const double capacity = GetCapacity(Level);
        // With a capacity of 100 and 250 eggs, three trucks in turn take 100, 100 and 50. A truck
        // does not wait for a full load.
        const double load = Amount >= capacity ? capacity : Amount;
        Amount -= load;
        m_lastAmount = load;
        SpawnTruck(load);
        UpdateAmountText();
        m_lastSpawnElapsed = 0;
    }
}

void Depot::OnGameLoad() {
    engine::PreferencesStore& prefs = Prefs();
    Amount = prefs.GetDouble(keys::DepotAmount, 0);
    Level = prefs.GetInt(keys::DepotLevel, 0);
}

void Depot::OnGameSave() {
    engine::PreferencesStore& prefs = Prefs();
    prefs.SetDouble(keys::DepotAmount, Amount);
    prefs.SetInt(keys::DepotLevel, Level);
}

// Saved values are not touched here; they follow at the next save.
void Depot::OnGameReset() {
    // Trucks on the road vanish with their loads unsold.
    for (const auto& ref : m_trucksPool)
        if (Truck* truck = ref.Get()) truck->GetGameObject().SetActive(false);
    Amount = 0;
    Level = 0;
    UpdateAmountText();
}

void Depot::OnMoneyAmountChanged(double) {
    UpdateUpgradeArrow();
}

// --- eggs and trucks ------------------------------------------------------------

void Depot::AddEggs(double amount) {
    // This total is not capped, and neither departing trucks nor a reset lower it here.
    m_eggsAdded += amount;
    // A pile of eggs saturates at the largest finite number instead of becoming infinite.
    Amount = std::min(Amount + amount, std::numeric_limits<double>::max());
    UpdateAmountText();
}

// An inactive truck counts as free and is used again; a new one is made from the template when the
// whole pool is on the road. The pool therefore grows to the largest number of trucks out at once.
void Depot::SpawnTruck(double amount) {
    Truck* truck = nullptr;
    for (const auto& ref : m_trucksPool)
        if (Truck* t = ref.Get(); t && !t->GetGameObject().ActiveSelf()) {
            truck = t;
            break;
        }
    if (!truck) {
        if (!TruckTemplate) return;
        truck = &GetScene().Instantiate(*TruckTemplate, &GetTransform());
        m_trucksPool.emplace_back(truck);
    }
    // Load and position are set while the truck is still inactive, so it does not appear with its
    // last trip's values.
    truck->SetAmount(amount);
    if (SpawnPoint) truck->GetTransform().SetPosition(SpawnPoint->Position());
    truck->GetGameObject().SetActive(true);
}

void Depot::Upgrade() {
    GameController* gc = GameController::Instance();
    if (!gc) return;
    if (Level >= kMaxLevel) return;
    // The price belongs to the current level, so it is read before Level goes up. Having exactly
    // the price is enough.
    const double price = GetNextLevelUpgradePrice(Level);
    if (gc->MoneyAmount() < price) return;
    gc->SetMoneyAmount(gc->MoneyAmount() - price);
    gc->SaveSoon();
    Level += 1;
    // A money change refreshes the arrow against the old level's price, so it is checked again now
    // that the next level costs a different amount.
    UpdateUpgradeArrow();
    sdk::Analytics::Current().DesignEvent("Game:Pipe:Upgrade", static_cast<float>(Level));
}

// --- labels ---------------------------------------------------------------------

void Depot::UpdateAmountText() {
    if (!AmountText) return;
    // AddEggs runs on every finished trip: rewrite the label only when its text changes.
    const std::string text = BigNumbers::Get(Amount, 1000000);
    // The comparison is on the shortened text, so a change in Amount that reads the same leaves
    // the label alone.
    if (AmountText->Text() != text) AmountText->SetText(text);
}

void Depot::UpdateUpgradeArrow() {
    if (!UpgradeAvailableImage) return;
    GameController* gc = GameController::Instance();
    UpgradeAvailableImage->GetGameObject().SetActive(gc &&
                                                     gc->MoneyAmount() >= GetNextLevelUpgradePrice(Level));
}

} // namespace game
