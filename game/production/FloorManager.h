// The building: the ordered floors along −z, their creation, purchase (with money or
// three rewarded videos), saving, loading and reset, the placeholder below the last
// floor, and the hatchery templates floors take their hatchery from.
#pragma once

#include "engine/math/Vector.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

#include <cstdint>
#include <vector>

namespace game {

class Floor;
class Hatchery;
class SpriteButton;
class UpgradeFloorPopup;

class FloorManager : public engine::Behaviour<FloorManager> {
public:
    // The scene's floor manager, found on first use and again after it was destroyed.
    static FloorManager* Instance();
    static void ResetStatics();
    // The most floors: the price of one more would not be a finite number.
    static constexpr int32_t kMaxFloors = 36;

    engine::Ref<SpriteButton> WatchVideoButton;
    engine::Ref<engine::TextMesh> WatchVideoButtonText;
    engine::Ref<SpriteButton> BuyNewFloorButton;
    engine::Ref<engine::TextMesh> BuyNewFloorPrice;
    engine::Ref<engine::Transform> EmptyFloor;
    engine::Ref<Floor> FloorTemplate;
    std::vector<engine::Ref<Hatchery>> Hatcheries;
    std::vector<engine::Ref<Floor>> Floors;
    engine::Ref<game::UpgradeFloorPopup> UpgradeFloorPopup;

    // Depth of the floors times their count, plus one more while the placeholder shows.
    float Height() const;
    // Creates the next floor at level; neither saves nor refreshes the buttons.
    void AddFloor(int level);
    // The template with the highest threshold not above level (the first listed among
    // equal thresholds), or null when none qualifies.
    Hatchery* GetHatcheryForLevel(int level) const;
    void OpenFloorUpgradePopup(Floor& floor);
    int32_t GetNextFloorMinimumLevel() const;
    double GetNextFloorPrice() const;
    double TotalHoneyPerSecond() const;
    // Credits one watched rewarded video; the third one brings a free floor.
    void OnVideoRewarded();

    int VideoRewardedAmount() const { return m_videoRewardedAmount; }
    // The depth every floor is laid out with (z extent of the first floor measured).
    float FloorDepth() const { return m_floorSize.Size().z; }

    void Remap(const engine::CloneMap& map) override;
    void Start() override;

private:
    void OnGameLoad();
    void OnGameSave();
    void OnGameReset();
    void OnPlayerLevelUp(int);
    void MoneyAmountChanged(double);
    void BuyNewFloorButtonClick();
    void WatchVideoButtonClick();
    void UpdateBuyNewFloorButton();
    // The buy button is interactable exactly while the balance covers the next floor.
    void UpdateBuyNewFloorInteractable();
    void UpdateWatchVideoButton();
    void UpdateEmptyFloor();

    int32_t m_videoRewardedAmount = 0;
    // Measured once, from the first floor created in this process; survives resets.
    engine::Bounds m_floorSize{};
};

} // namespace game
