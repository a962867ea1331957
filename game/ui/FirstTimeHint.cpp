#include "game/ui/FirstTimeHint.h"

#include "game/core/GameOptions.h"

#include "engine/input/PointerEvents.h"
#include "engine/app/AppInfo.h"
#include "engine/loop/Engine.h"
#include "engine/render/Camera.h"
#include "engine/scene/CloneMap.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/core/OptionKeys.h"
#include "game/core/Prefs.h"
#include "game/core/SaveKeys.h"
#include "game/production/Floor.h"
#include "game/production/FloorManager.h"
#include "game/selling/Depot.h"
#include "game/ui/SpriteButton.h"
#include "game/ui/UIPopup.h"

#include <algorithm>
#include <cmath>

namespace game {

void FirstTimeHint::Remap(const engine::CloneMap& map) {
    map(Hand, Caption, Ground);
}

void FirstTimeHint::Start() {
    // Only a new game: nothing bought yet and the hint never finished before.
    engine::PreferencesStore& store = Prefs();
    const bool fresh = !store.GetBool(keys::HintDone, false) && store.GetInt(keys::FloorsAmount, 1) <= 1 &&
                       store.GetInt(keys::Floor(1), 1) <= 1 && store.GetInt(keys::DepotLevel, 0) == 0;
    m_step = fresh ? Step::Tap : Step::Done;
    if (engine::GameObject* ground = Ground.Get())
        Subscriptions() += engine::PointerEvents::On(*ground).PointerDown.Subscribe([this](const engine::PointerEventData&) {
            if (m_step == Step::Tap) m_step = Step::Upgrade;
        });
    if (m_step == Step::Done && Hand) Hand->SetActive(false);
}

bool FirstTimeHint::Purchased() const {
    const FloorManager* floors = FloorManager::Instance();
    const Depot* depot = Depot::Instance();
    if (depot && depot->Level > 0) return true;
    if (!floors || floors->Floors.empty()) return false;
    const Floor* first = floors->Floors[0].Get();
    return floors->Floors.size() > 1 || (first && first->Level > 1);
}

void FirstTimeHint::Finish() {
    m_step = Step::Done;
    Prefs().SetBool(keys::HintDone, true);
    if (Hand) Hand->SetActive(false);
}

void FirstTimeHint::Update() {
    if (m_step == Step::Done) return;
    if (Purchased()) {
        Finish();
        return;
    }
    engine::GameObject* hand = Hand.Get();
    engine::Camera* camera = engine::Camera::Main();
    const FloorManager* floors = FloorManager::Instance();
    if (!hand || !camera || !floors || floors->Floors.empty() || !floors->Floors[0]) return;
    const Floor& floor = *floors->Floors[0];

    engine::Vec3 target = floor.GetTransform().Position() + engine::Vec3{8.5f, 0, 0}; // the yard's middle
    if (m_step == Step::Upgrade && floor.UpgradeButton)
        target = floor.UpgradeButton->GetTransform().Position() + engine::Vec3{0, 0, -0.9f};
    const bool shown = UIPopup::CurrentOpen() == nullptr;
    if (hand->ActiveSelf() != shown) hand->SetActive(shown);
    if (!shown) return;

    auto* rect = hand->GetComponent<engine::RectTransform>();
    const float scale = rect ? rect->CanvasScale() : 0;
    if (scale <= 0) return;
    m_time += GetEngine().GetTime().UnscaledDeltaTime();
    const engine::Vec2 screen = camera->WorldToScreenPoint(target);
    const float bob = GameOptions::MotionReduced() ? 0 : 18 * std::abs(std::sin(m_time * 4));
    // Anchored at the canvas's bottom left: the fingertip (the hand's top) on the point.
    rect->anchoredPosition = {screen.x / scale, screen.y / scale - rect->sizeDelta.y / 2 - bob};
    engine::Text* caption = Caption.Get();
    if (!caption) return;
    caption->SetText(m_step == Step::Tap ? "Tap to speed up the chickens" : "Upgrade the floor");
    // The caption's pill slides sideways to stay on the screen when the hand is near an edge.
    if (engine::Transform* pillT = caption->GetTransform().Parent())
        if (auto* pill = pillT->GetGameObject().GetComponent<engine::RectTransform>()) {
            const float width = static_cast<float>(GetEngine().App().screenWidth) / scale;
            const float half = pill->sizeDelta.x / 2 + 30; // a margin a finger can see
            const float x = rect->anchoredPosition.x;
            pill->anchoredPosition.x = std::clamp(x, half, width - half) - x;
        }
}

} // namespace game
