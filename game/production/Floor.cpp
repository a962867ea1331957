/*
 * Runs one floor, whose numbers all come from Economy by Stage and Level. Start fills the texts
 * and, a frame later, adds the chickens. Each finished fill comes in through ChickenDone, which
 * passes eggs to the depot, owes particles to the EmitParticles routine and shows an income text.
 * Upgrade pays from the GameController's balance, raises Level and then refreshes what depends on
 * it: chickens, texts, arrow and hatchery.
 */
#include "game/production/Floor.h"

#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/loop/Scheduler.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/core/BigNumbers.h"
#include "game/core/Economy.h"
#include "game/core/GameController.h"
#include "game/production/Chicken.h"
#include "game/production/FloorManager.h"
#include "game/production/Hatchery.h"
#include "game/selling/Depot.h"
#include "game/ui/SpriteButton.h"

#include <cmath>
#include <string>

namespace game {

void Floor::Remap(const engine::CloneMap& map) {
    map(LevelName, ProductivityText, UpgradeButton, Chickens, Particles, UpgradeAvailableImage,
        ChickenTemplate, HiveIncomeTextTemplate, m_incomeTextPool, m_hatchery);
}

// --- formulas -------------------------------------------------------------------

int32_t Floor::GetChickensAmountForLevel(int level) const { return Economy::ChickensForLevel(level); }

float Floor::ChickenSpeedForLevel(int level) { return Economy::ChickenSpeed(level); }

// Chickens ask for this when a walking leg starts or a boost ends, so one already on its way keeps
// its old speed for a while after an upgrade.
float Floor::GetChickenSpeed() const { return Economy::ChickenSpeed(Level); }

// Progress per second, with a fill complete at 1: a speed of 0.25 takes about 4 s.
float Floor::GetFillSpeed() const { return Economy::FillSpeed(Level); }

double Floor::GetInitialProductivity() const { return Economy::InitialProductivity(Stage); }

double Floor::GetProductivityMultiplier(int level) const { return Economy::ProductivityMultiplier(Stage, level); }

double Floor::GetAmountPerOne(int level) const { return Economy::EggsPerTrip(Stage, level); }

double Floor::GetPrice(int stage) { return Economy::FloorPrice(stage); }

float Floor::GetPriceRate(int stage) { return Economy::PriceRate(stage); }

double Floor::GetLevelUpgradePrice(int level) const { return Economy::FloorLevelPrice(Stage, level); }

double Floor::CalculateHoneyPerSecond() const {
    // The rate is kept with the Stage and Level it was computed for, so a change of either is
    // noticed on the next call and nothing has to clear it.
    if (Stage != m_rateStage || Level != m_rateLevel) {
        m_rateStage = Stage;
        m_rateLevel = Level;
        m_rate = Economy::FloorEggsPerSecond(Stage, Level);
    }
    return m_rate;
}

// --- places ---------------------------------------------------------------------

engine::Vec3 Floor::ChickenExit() {
    // For a floor at x 2 and z 5 the exit is at x 17 with z between 2 and 8, drawn anew on each
    // call, so chickens spread out.
    const engine::Vec3 p = GetTransform().Position();
    const float dz = GetEngine().GetRandom().Range(-3.0f, 3.0f);
    return {p.x + 15.0f, 0.1f, p.z + dz};
}

float Floor::ChickenExitX() {
    const float x = GetTransform().Position().x;
    // The result is dropped, but the draw still advances the engine's random sequence. Removing it
    // would change the numbers that later draws get.
    GetEngine().GetRandom().Range(-3.0f, 3.0f);
    return x + 15.0f;
}

engine::Vec3 Floor::GetChickenDesination() const {
    Hatchery* h = m_hatchery.Get();
    // Without a hatchery or its destination point, chickens walk to the floor's own position.
    if (!h || !h->Destination) return GetTransform().Position();
    return h->Destination->Position();
}

Hatchery* Floor::CurrentHatchery() const {
    return m_hatchery.Get();
}

engine::Bounds Floor::GetSize() const {
    engine::Bounds box{};
    std::vector<engine::Renderer*> renderers;
    GetGameObject().GetComponentsInChildren<engine::Renderer>(renderers);
    for (engine::Renderer* r : renderers)
        if (r->IsActiveAndEnabled()) box.Encapsulate(r->GetBounds());
    return box;
}

// --- lifecycle ------------------------------------------------------------------

void Floor::OnEnable() {
    if (Level == kMaxLevel && UpgradeButton) UpgradeButton->GetGameObject().SetActive(false);
    // OnDisable drops both handles, so switching the floor off and on does not leave a second
    // handler behind.
    if (UpgradeButton) m_upgradeClick = UpgradeButton->onClick.Subscribe([this] { UpgradeButtonClick(); });
    if (GameController* gc = GameController::Instance())
        m_moneyChanged = gc->MoneyAmountChanged.Subscribe([this](double v) { OnMoneyAmountChanged(v); });
}

void Floor::OnDisable() {
    m_upgradeClick.Dispose();
    // A handle whose controller is gone does nothing when disposed.
    m_moneyChanged.Dispose();
}

void Floor::Start() {
    UpdateTitle();
    UpdateProductivityText();
    UpdateUpgradeArrow();
    // Particles live longer on higher stages: stage 2 gives 2 × 3.5 + 1 = 8.
    if (Particles) Particles->SetStartLifetimeMultiplier(static_cast<float>(Stage) * 3.5f + 1.0f);
    engine::Scheduler& scheduler = GetEngine().GetScheduler();
    Subscriptions() += scheduler.Start(EmitParticles(), this);
    Subscriptions() += scheduler.NextFrame(
        [this] {
            // Level is read when this runs, not when it is scheduled, so the number of chickens
            // fits a Level set in between.
            const int32_t n = GetChickensAmountForLevel(Level);
            for (int32_t i = 0; i < n; ++i)
                AddChicken();
        },
        this);
    // Repeats the check of OnEnable to catch a Level assigned between that call and Start.
    if (Level == kMaxLevel && UpgradeButton) UpgradeButton->GetGameObject().SetActive(false);
}

// --- trips ----------------------------------------------------------------------

void Floor::ChickenDone() {
    // Only adds to a debt that EmitParticles pays off one by one: two trips at once owe 6
    // particles, spread over about 0.7 s.
    m_particlesToEmit += 3;
    if (Depot* depot = Depot::Instance()) depot->AddEggs(GetAmountPerOne(Level));
    CreateIncomeText();
}

void Floor::CreateIncomeText() {
    Depot* depot = Depot::Instance();
    // The worth of one trip at the current egg price: 40 eggs at 2.5 show 100. Without a depot an
    // egg counts as 1.
    const double value = (depot ? depot->GetPricePerOneEgg() : 1.0) * GetAmountPerOne(Level);
    const std::string text = engine::Format("${0}", BigNumbers::Get(value, 10000));

    engine::TextMesh* label = nullptr;
    // An inactive label is free for reuse. The pool grows only when every living label in it is
    // still active.
    for (const auto& ref : m_incomeTextPool)
        if (engine::TextMesh* t = ref.Get(); t && !t->GetGameObject().ActiveSelf()) {
            label = t;
            break;
        }
    if (!label) {
        if (!HiveIncomeTextTemplate) return;
        label = &GetScene().Instantiate(*HiveIncomeTextTemplate, &GetTransform());
        m_incomeTextPool.emplace_back(label);
    }
    label->GetGameObject().SetActive(true);

    engine::Random& random = GetEngine().GetRandom();
    const engine::Vec3 destination = GetChickenDesination();
    const float x = destination.x + random.Range(0.0f, 4.0f);
    const float y = destination.y + random.Range(0.0f, 2.0f);
    label->GetTransform().SetLocalPosition({x, y, 0});
    if (label->Text() != text) label->SetText(text);
}

engine::Routine Floor::EmitParticles() {
    for (;;) {
        if (m_particlesToEmit > 0) {
            if (Particles) Particles->Emit(1);
            // Counted down even without a particle system, so the debt does not pile up.
            --m_particlesToEmit;
            co_await engine::WaitSeconds{0.12f};
        } else {
            // With nothing owed the routine looks once a second, so the first particle of a trip
            // can come up to a second late.
            co_await engine::WaitSeconds{1.0f};
        }
    }
}

// --- hatchery and chickens ------------------------------------------------------

void Floor::SetHatchery(Hatchery& templ) {
    if (Hatchery* old = m_hatchery.Get()) GetScene().Destroy(old->GetGameObject());
    Hatchery& hatchery = GetScene().Instantiate(templ, &GetTransform());
    m_hatchery = hatchery;
    // Placed before the particles are moved, since their new position is read from this hatchery.
    hatchery.GetTransform().SetLocalPosition({0, 0, -1});
    if (Particles && hatchery.EggSourcePos)
        Particles->GetTransform().SetPosition(hatchery.EggSourcePos->Position());
}

void Floor::AddChicken() {
    if (!ChickenTemplate) return;
    Chicken& chicken = GetScene().Instantiate(*ChickenTemplate, &GetTransform());
    // A chicken without a floor does nothing in its update, so the link is set as soon as it
    // exists.
    chicken.Floor = this;
    chicken.SetPosition(ChickenExit());
    Chickens.emplace_back(chicken);
}

// --- upgrades -------------------------------------------------------------------

void Floor::Upgrade() {
    GameController* gc = GameController::Instance();
    if (!gc) return;
    // Refused without the money, whatever the button showed: the balance never goes below zero.
    const double price = GetLevelUpgradePrice(Level);
    // A balance equal to the price is enough and leaves 0.
    if (gc->MoneyAmount() < price) return;
    gc->SetMoneyAmount(gc->MoneyAmount() - price);
    gc->SaveSoon();
    Level += 1;
    // Going from level 9 to 10 adds one chicken. This step has to agree with
    // Economy::ChickensForLevel, from which Start takes the full number.
    if (Level % 10 == 0) AddChicken();
    UpdateTitle();
    UpdateProductivityText();
    // Needed although money changes refresh the arrow too: the price was paid before Level rose,
    // so any refresh then compared against the old level's price.
    UpdateUpgradeArrow();
    if (FloorManager* manager = FloorManager::Instance()) {
        Hatchery* templ = manager->GetHatcheryForLevel(Level);
        Hatchery* current = m_hatchery.Get();
        // By threshold, not identity: templates with the same threshold look alike.
        if (templ && (!current || templ->Level != current->Level)) SetHatchery(*templ);
    }
    if (Level == kMaxLevel && UpgradeButton) UpgradeButton->GetGameObject().SetActive(false);
}

void Floor::UpdateTitle() {
    if (!LevelName) return;
    const std::string title = "Stage " + std::to_string(Stage) + " - Level " + std::to_string(Level);
    if (LevelName->Text() != title) LevelName->SetText(title);
}

void Floor::UpdateProductivityText() {
    if (!ProductivityText) return;
    const double perSecond = CalculateHoneyPerSecond();
    std::string text;
    // Below one egg per second the text stays empty. At 4 eggs per second and a price of 2.5, the
    // formatter gets 10.
    if (perSecond >= 1) {
        Depot* depot = Depot::Instance();
        const double money = perSecond * (depot ? depot->GetPricePerOneEgg() : 1.0);
        text = engine::Format("${0} / s", BigNumbers::Get(money, 1000000));
    }
    if (ProductivityText->Text() != text) ProductivityText->SetText(text);
}

void Floor::UpdateUpgradeArrow() {
    if (!UpgradeAvailableImage) return;
    GameController* gc = GameController::Instance();
    // The arrow also stays hidden without a controller and at the top level.
    const bool affordable = gc && gc->MoneyAmount() >= GetLevelUpgradePrice(Level) && Level != kMaxLevel;
    UpgradeAvailableImage->GetGameObject().SetActive(affordable);
}

void Floor::OnMoneyAmountChanged(double) {
    UpdateUpgradeArrow();
}

void Floor::UpgradeButtonClick() {
    // The click itself buys nothing: it hands this floor to the manager's popup, and without a
    // manager it has no effect.
    if (FloorManager* manager = FloorManager::Instance()) manager->OpenFloorUpgradePopup(*this);
}

} // namespace game
