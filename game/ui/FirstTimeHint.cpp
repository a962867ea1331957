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

engine::RectTransform* FirstTimeHint::CaptionPill() const {
    const engine::Text* caption = Caption.Get();
    engine::Transform* pill = caption ? caption->GetTransform().Parent() : nullptr;
    return pill ? pill->GetGameObject().GetComponent<engine::RectTransform>() : nullptr;
}

void FirstTimeHint::SetShown(bool shown) {
    if (Hand && Hand->ActiveSelf() != shown) Hand->SetActive(shown);
    if (engine::RectTransform* pill = CaptionPill())
        if (pill->GetGameObject().ActiveSelf() != shown) pill->GetGameObject().SetActive(shown);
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
    if (m_step == Step::Done) SetShown(false);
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
    SetShown(false);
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
    SetShown(shown);
    if (!shown) return;

    auto* rect = hand->GetComponent<engine::RectTransform>();
    const float scale = rect ? rect->CanvasScale() : 0;
    if (scale <= 0) return;
    m_time += GetEngine().GetTime().UnscaledDeltaTime();
    const engine::Vec2 screen = camera->WorldToScreenPoint(target);
    const float bob = GameOptions::MotionReduced() ? 0 : kBob * std::abs(std::sin(m_time * 4));
    // Anchored at the canvas's bottom left: the fingertip (the hand's top) on the point.
    const engine::Vec2 rest = {screen.x / scale, screen.y / scale - rect->sizeDelta.y / 2};
    rect->anchoredPosition = {rest.x, rest.y - bob};
    engine::Text* caption = Caption.Get();
    if (!caption) return;
    caption->SetText(m_step == Step::Tap ? "Tap to speed up the chickens" : "Upgrade the floor");
    // The caption stands under the hand at its lowest and holds still while the finger taps:
    // moving text is harder to read, and a still caption is not drawn again each frame.
    // Its pill slides sideways to stay on the screen when the hand is near an edge.
    if (engine::RectTransform* pill = CaptionPill()) {
        const float width = static_cast<float>(GetEngine().App().screenWidth) / scale;
        const float half = pill->sizeDelta.x / 2 + 30; // a margin a finger can see
        pill->anchoredPosition = {std::clamp(rest.x, half, width - half),
                                  rest.y - kBob - rect->sizeDelta.y / 2 - kCaptionGap};
    }
}

} // namespace game
