/*
 * Keeps the ordered list of floors and grows it from the save, from purchases and from rewarded
 * videos. Start subscribes to the buttons, the ads, the game controller and the player level, then
 * loads the floors and evaluates the offer for the next one. Loading, reset, purchase and reward
 * all create floors through AddFloor, which leaves saving and refreshing to its caller. The length
 * of Floors is the shared state behind the next stage number, price, minimum level and layout
 * slot, so a value for the next floor must be read before AddFloor runs.
 */
#include "game/production/FloorManager.h"

#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/core/BigNumbers.h"
#include "game/core/Economy.h"
#include "game/core/GameController.h"
#include "game/core/Prefs.h"
#include "game/core/SaveKeys.h"
#include "game/production/Floor.h"
#include "game/production/Hatchery.h"
#include "game/selling/PlayerLevel.h"
#include "game/services/AdController.h"
#include "game/ui/SpriteButton.h"
#include "game/ui/UpgradeFloorPopup.h"
#include "sdk/analytics/Analytics.h"

#include <string>

namespace game {

void FloorManager::Remap(const engine::CloneMap& map) {
    map(WatchVideoButton, WatchVideoButtonText, BuyNewFloorButton, BuyNewFloorPrice, EmptyFloor,
        FloorTemplate, Hatcheries, Floors, UpgradeFloorPopup);
}

FloorManager* FloorManager::Instance() { return engine::Context::Current().FindCached<FloorManager>(); }

void FloorManager::ResetStatics() { engine::Context::Current().Reset<engine::CachedObject<FloorManager>>(); }

// --- queries --------------------------------------------------------------------

float FloorManager::Height() const {
    // The placeholder takes one slot of the same depth: three floors of depth 4 give 12, or 16
    // while it is active. Until a floor has been measured the depth is 0, and so is the height.
    const float depth = FloorDepth();
    float height = depth * static_cast<float>(Floors.size());
    if (EmptyFloor && EmptyFloor->GetGameObject().ActiveSelf()) height += depth;
    return height;
}

Hatchery* FloorManager::GetHatcheryForLevel(int level) const {
    // Highest threshold first, list order among equals: a strict comparison keeps the first.
    Hatchery* best = nullptr;
    for (const auto& ref : Hatcheries) {
        Hatchery* h = ref.Get();
        // Emptied references are skipped along with thresholds above the level. With thresholds 1,
        // 10 and 25, level 12 gets the hatchery of 10.
        if (!h || h->Level > level) continue;
        if (!best || h->Level > best->Level) best = h;
    }
    return best;
}

int32_t FloorManager::GetNextFloorMinimumLevel() const {
    return Economy::NextFloorMinimumLevel(static_cast<int>(Floors.size()));
}

double FloorManager::GetNextFloorPrice() const { return Economy::NextFloorPrice(static_cast<int>(Floors.size())); }

double FloorManager::TotalHoneyPerSecond() const {
    double total = 0;
    for (const auto& ref : Floors)
        if (Floor* f = ref.Get()) total += f->CalculateHoneyPerSecond();
    return total;
}

// --- floors ---------------------------------------------------------------------

void FloorManager::AddFloor(int level) {
    if (!FloorTemplate) {
        engine::Log::Error("FloorManager: no floor template");
        return;
    }
    const int count = static_cast<int>(Floors.size());
    Floor& floor = GetScene().Instantiate(*FloorTemplate, &GetTransform());
    engine::Transform& t = floor.GetTransform();
    // Moves the new floor one place earlier among the manager's children than where it was
    // created.
    t.SetSiblingIndex(t.SiblingIndex() - 1);
    // The count was taken before the floor joined the list, so stages start at 1: with two floors
    // present the new one is stage 3.
    floor.Stage = count + 1;
    floor.Level = level;
    // A level that no hatchery covers is logged, but the floor is still added, so the stage
    // numbers stay without gaps.
    if (Hatchery* hatchery = GetHatcheryForLevel(level))
        floor.SetHatchery(*hatchery);
    else
        engine::Log::Error("FloorManager: no hatchery for level " + std::to_string(level));
    Floors.emplace_back(floor);
    // An all-zero size means that nothing has been measured yet. This has to happen before the
    // floor is placed: the position below needs the depth, and GetSize grows its box from the
    // origin, so a floor already moved away would measure too deep.
    const engine::Vec3 size = m_floorSize.Size();
    if (size.x == 0 && size.y == 0 && size.z == 0) m_floorSize = floor.GetSize();
    const engine::Vec3 local = t.LocalPosition();
    // The list already holds this floor, hence the minus one. With depth 4 the first floor lies at
    // z -0.25 and the third at -8.25.
    t.SetLocalPosition({local.x, local.y, -0.25f - FloorDepth() * static_cast<float>(Floors.size() - 1)});
    // A floor gained in whatever way restarts the count of videos, so the label reads 0 / 3 at the
    // next refresh.
    m_videoRewardedAmount = 0;
}

void FloorManager::OpenFloorUpgradePopup(Floor& floor) {
    // The member UpgradeFloorPopup hides the class of the same name inside this class, so the type
    // needs its namespace.
    game::UpgradeFloorPopup* popup = UpgradeFloorPopup.Get();
    if (!popup) return;
    popup->CurrentFloor = floor;
    popup->Open();
}

// --- lifecycle ------------------------------------------------------------------

void FloorManager::Start() {
    if (WatchVideoButton)
        Subscriptions() += WatchVideoButton->onClick.Subscribe([this] { WatchVideoButtonClick(); });
    if (BuyNewFloorButton)
        Subscriptions() += BuyNewFloorButton->onClick.Subscribe([this] { BuyNewFloorButtonClick(); });
    // The flag that comes with the event is ignored, because UpdateWatchVideoButton asks the ad
    // controller itself.
    Subscriptions() += AdController::RewardVideoAvailable().Subscribe([this](bool) { UpdateEmptyFloor(); });
    if (GameController* gc = GameController::Instance()) {
        Subscriptions() += gc->MoneyAmountChanged.Subscribe([this](double v) { MoneyAmountChanged(v); });
        Subscriptions() += gc->OnGameSave.Subscribe([this] { OnGameSave(); });
        Subscriptions() += gc->OnGameReset.Subscribe([this] { OnGameReset(); });
    }
    if (PlayerLevel* player = PlayerLevel::Instance())
        Subscriptions() += player->OnPlayerLevelUp.Subscribe([this](int32_t l) { OnPlayerLevelUp(l); });
    // Must come before the offer is evaluated: the price, the minimum level and the placeholder's
    // position all depend on how many floors were loaded.
    OnGameLoad();
    // The offer shows as it stands from the first frame: with the placeholder hidden here,
    // a player at the level for a floor had no way to buy one until the next re-evaluation.
    UpdateEmptyFloor();
}

void FloorManager::OnGameLoad() {
    engine::PreferencesStore& prefs = Prefs();
    // The defaults give a new game one floor at level 1. Stages are read in ascending order, so
    // the stage AddFloor assigns equals the one in the key.
    const int32_t count = prefs.GetInt(keys::FloorsAmount, 1);
    for (int32_t stage = 1; stage <= count; ++stage)
        AddFloor(prefs.GetInt(keys::Floor(stage), 1));
}

void FloorManager::OnGameSave() {
    engine::PreferencesStore& prefs = Prefs();
    prefs.SetInt(keys::FloorsAmount, static_cast<int32_t>(Floors.size()));
    // The key uses the floor's own stage. Since AddFloor numbers floors from 1 without gaps, these
    // are the keys that OnGameLoad walks through.
    for (const auto& ref : Floors)
        if (Floor* f = ref.Get()) prefs.SetInt(keys::Floor(f->Stage), f->Level);
}

void FloorManager::OnGameReset() {
    for (const auto& ref : Floors)
        if (Floor* f = ref.Get()) GetScene().DestroyImmediate(f->GetGameObject());
    // The list must be empty before AddFloor, which takes the new floor's stage and position from
    // its length; otherwise the fresh floor would not be stage 1.
    Floors.clear();
    AddFloor(1);
}

// A new level can reach the minimum for buying the next floor, or come within the two levels at
// which the video offer starts.
void FloorManager::OnPlayerLevelUp(int) {
    UpdateEmptyFloor();
}

// The balance decides just whether the button can be pressed. Its visibility and the price text do
// not depend on money, so they are left alone here.
void FloorManager::MoneyAmountChanged(double) {
    UpdateBuyNewFloorInteractable();
}

void FloorManager::UpdateBuyNewFloorInteractable() {
    GameController* gc = GameController::Instance();
    if (BuyNewFloorButton && gc)
        BuyNewFloorButton->Interactable.SetValue(gc->MoneyAmount() >= GetNextFloorPrice());
}

// --- purchases ------------------------------------------------------------------

void FloorManager::BuyNewFloorButtonClick() {
    if (static_cast<int32_t>(Floors.size()) >= kMaxFloors) return;
    // Refused without the money, whatever the button showed: the balance never goes below zero.
    GameController* gc = GameController::Instance();
    if (!gc) return;
    // Read once and kept for both the check and the payment; after AddFloor the same call would
    // return the price of the following floor.
    const double price = GetNextFloorPrice();
    if (gc->MoneyAmount() < price) {
        UpdateBuyNewFloorInteractable();
        return;
    }
    gc->SetMoneyAmount(gc->MoneyAmount() - price);
    gc->SaveSoon();
    AddFloor(1);
    // The reported value is the number of floors including the one just bought.
    sdk::Analytics::Current().DesignEvent("Floor:NewFloor", static_cast<float>(Floors.size()));
    UpdateEmptyFloor();
}

void FloorManager::WatchVideoButtonClick() {
    AdController* ads = AdController::Instance();
    if (!ads) return;
    // The video ends later, so the callback holds a reference instead of a bare this pointer and
    // does nothing if the manager is gone by then.
    ads->ShowRewardBasedVideo([self = engine::Ref<FloorManager>(this)] {
        if (self) self->OnVideoRewarded();
    });
}

void FloorManager::OnVideoRewarded() {
    m_videoRewardedAmount += 1;
    // The first two videos just advance the label to 1 / 3 and 2 / 3. The third adds a floor, and
    // AddFloor sets the count back to zero. At the floor limit no floor is added.
    if (m_videoRewardedAmount >= 3 && static_cast<int32_t>(Floors.size()) < kMaxFloors) {
        AddFloor(1);
        if (GameController* gc = GameController::Instance()) gc->SaveSoon();
        sdk::Analytics::Current().DesignEvent("Floor:NewFloorAD", static_cast<float>(Floors.size()));
    }
    UpdateEmptyFloor();
}

// --- buttons and placeholder ----------------------------------------------------

void FloorManager::UpdateBuyNewFloorButton() {
    PlayerLevel* player = PlayerLevel::Instance();
    // Without a player level object the player counts as level 1.
    const int32_t level = player ? player->CurrentLevel : 1;
    const bool more = static_cast<int32_t>(Floors.size()) < kMaxFloors;
    if (BuyNewFloorButton)
        BuyNewFloorButton->GetGameObject().SetActive(more && level >= GetNextFloorMinimumLevel());
    // Against the price of the floor now on offer: right from the first frame, and right
    // after a purchase (whose money change was judged against the floor just bought).
    UpdateBuyNewFloorInteractable();
    if (BuyNewFloorPrice)
        BuyNewFloorPrice->SetText(engine::Format("${0}", BigNumbers::Get(GetNextFloorPrice(), 1000000)));
}

void FloorManager::UpdateWatchVideoButton() {
    PlayerLevel* player = PlayerLevel::Instance();
    const int32_t level = player ? player->CurrentLevel : 1;
    AdController* ads = AdController::Instance();
    const bool loaded = ads && ads->IsRewardedVideoLoaded();
    // The video offer starts two levels before the purchase: for a minimum level of 10 it can show
    // from level 8. It stays available after that, as long as a video is loaded.
    if (WatchVideoButton)
        WatchVideoButton->GetGameObject().SetActive(static_cast<int32_t>(Floors.size()) < kMaxFloors &&
                                                    GetNextFloorMinimumLevel() - level <= 2 && loaded);
    if (WatchVideoButtonText)
        WatchVideoButtonText->SetText(engine::Format("{0} / 3", std::to_string(m_videoRewardedAmount)));
}

// The buttons are updated first because the placeholder shows exactly when at least one of them
// does. Their own active flags are read, not the placeholder's state.
void FloorManager::UpdateEmptyFloor() {
    UpdateBuyNewFloorButton();
    UpdateWatchVideoButton();
    if (!EmptyFloor) return;
    const bool watchShown = WatchVideoButton && WatchVideoButton->GetGameObject().ActiveSelf();
    const bool buyShown = BuyNewFloorButton && BuyNewFloorButton->GetGameObject().ActiveSelf();
    EmptyFloor->GetGameObject().SetActive(watchShown || buyShown);
    const engine::Vec3 local = EmptyFloor->LocalPosition();
    // The slot after the last floor: with three floors of depth 4 the placeholder lies at z -12.
    EmptyFloor->SetLocalPosition({local.x, local.y, -FloorDepth() * static_cast<float>(Floors.size())});
}

} // namespace game
