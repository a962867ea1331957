/*
 * Turns game events into one-shot sounds. Start subscribes to the controller, the player level,
 * the ad controller, the buttons and the ground, and each handler passes a fixed clip and volume
 * to Play. New floors are found by polling instead: Update compares the floor count with the one
 * it saw last. The balance and the floor count are remembered between calls, and Start seeds both
 * so that loaded values are not heard as changes.
 */
#include "game/ui/FeedbackSounds.h"

#include "engine/input/PointerEvents.h"
#include "engine/scene/GameObject.h"
#include "game/art/Sounds.h"
#include "game/core/GameController.h"
#include "game/production/FloorManager.h"
#include "game/selling/PlayerLevel.h"
#include "game/services/AdController.h"
#include "game/ui/GlobalSoundManager.h"

namespace game {

namespace {
void Play(const engine::AudioClip& clip, float volume) {
    GlobalSoundManager::PlaySound(clip, volume, 1);
}
} // namespace

void FeedbackSounds::Remap(const engine::CloneMap& map) {
    for (auto& b : RewardButtons) map(b);
    map(Ground);
}

void FeedbackSounds::Start() {
    // Subscribed on the first frame, after the game has loaded its balance: the load is no purchase.
    if (GameController* gc = GameController::Instance()) {
        // Seeded before subscribing, so the first event is compared with the loaded balance: 100
        // to 80 plays the purchase sound, 100 to 150 does not.
        m_balance = gc->MoneyAmount();
        m_balanceKnown = true;
        Subscriptions() += gc->MoneyAmountChanged.Subscribe([this](double b) { OnMoneyAmountChanged(b); });
        Subscriptions() += gc->OnEggsSold.Subscribe([](double) { Play(art::SellSound(), 0.35f); });
    }
    if (PlayerLevel* level = PlayerLevel::Instance())
        Subscriptions() += level->OnPlayerLevelUp.Subscribe([](int32_t) { Play(art::LevelUpSound(), 0.8f); });
    Subscriptions() += AdController::OnVideoRewarded().Subscribe([] { Play(art::VideoRewardSound(), 0.8f); });
    for (auto& b : RewardButtons)
        if (engine::Button* button = b.Get())
            Subscriptions() += button->OnClick.Subscribe([] { Play(art::RewardSound(), 0.8f); });
    if (engine::GameObject* ground = Ground.Get())
        Subscriptions() += engine::PointerEvents::On(*ground).PointerClick.Subscribe(
            [](const engine::PointerEventData&) { Play(art::TapSound(), 0.6f); });
    if (FloorManager* floors = FloorManager::Instance()) m_floors = floors->Floors.size();
}

void FeedbackSounds::OnMoneyAmountChanged(double balance) {
    if (m_balanceKnown && balance < m_balance) Play(art::BuySound(), 0.7f);
    m_balance = balance;
    m_balanceKnown = true;
}

void FeedbackSounds::Update() {
    // A floor more than last frame, once the first floors are loaded: one was bought or won.
    FloorManager* floors = FloorManager::Instance();
    if (!floors) return;
    const size_t count = floors->Floors.size();
    // A remembered count of 0 means no floors were loaded yet: 0 to 3 stays silent, 3 to 4 plays,
    // and two floors gained in one frame play once.
    if (m_floors > 0 && count > m_floors) Play(art::NewFloorSound(), 0.8f);
    m_floors = count;
}

} // namespace game
