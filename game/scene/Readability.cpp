#include "game/scene/Readability.h"

#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/art/Icons.h"
#include "game/art/Sprites.h"
#include "game/production/Floor.h"
#include "game/production/FloorManager.h"
#include "game/scene/SceneKit.h"
#include "game/selling/Depot.h"
#include "game/ui/LabelBelow.h"
#include "game/ui/LockMark.h"

#include <algorithm>
#include <vector>

namespace game {

namespace {

void CollectButtons(engine::Transform& t, std::vector<engine::Button*>& out) {
    if (auto* b = t.GetGameObject().GetComponent<engine::Button>()) out.push_back(b);
    for (engine::Transform* child : t.Children()) CollectButtons(*child, out);
}

void MarkInterfaceButton(engine::Scene& s, engine::Button& button) {
    auto* rect = button.GetComponent<engine::RectTransform>();
    if (!rect) return;
    const float size = std::clamp(std::min(rect->sizeDelta.x, rect->sizeDelta.y) * 0.45f, 36.0f, 60.0f);
    // A badge on the corner, mostly clear of the label.
    engine::GameObject& mark = kit::Ui(s, button.GetGameObject().Name() + "Lock", &button.GetTransform(), {0, 1},
                                       {size * 0.2f, -size * 0.2f}, {size, size});
    auto& picture = mark.AddComponent<engine::Image>();
    picture.SetPicture(art::LockPicture);
    picture.SetRaycastTarget(false);
    mark.SetActive(false);
    auto& lock = button.GetGameObject().AddComponent<LockMark>();
    lock.Button = &button;
    lock.Mark = &mark;
}

void MarkBuyFloorButton(engine::Scene& s, FloorManager& floors) {
    SpriteButton* buy = floors.BuyNewFloorButton.Get();
    if (!buy) return;
    // Left of the price, on the button's face.
    engine::GameObject& mark = kit::Object(s, "BuyNewFloorLock", &buy->GetTransform(), {-3.3f, 0.2f, -0.1f});
    auto& sprite = mark.AddComponent<engine::SpriteRenderer>();
    sprite.SetSprite(&art::Lock());
    sprite.SetSortingOrder(9);
    mark.GetTransform().SetLocalScale({1.6f, 1.6f, 1.6f});
    mark.SetActive(false);
    auto& lock = buy->GetGameObject().AddComponent<LockMark>();
    lock.WorldButton = buy;
    lock.Mark = &mark;
}

// A label that grows downwards from where its top was, within the room it has.
void FromTop(engine::TextMesh& label, engine::Vec2 room) {
    engine::Vec3 p = label.GetTransform().LocalPosition();
    p.z += label.CharacterSize() / 2;
    label.GetTransform().SetLocalPosition(p);
    label.SetVerticalAlignment(engine::VAlign::Top);
    label.SetBox(room);
}

// A floor's name and income stand in the brown strip at its top left, above the upgrade
// marker: the name breaks into two lines before it reaches the hatchery, and the income
// keeps under it.
void RoomForFloorLabels(Floor& floor) {
    engine::TextMesh* name = floor.LevelName.Get();
    engine::TextMesh* income = floor.ProductivityText.Get();
    if (!name || !income) return;
    FromTop(*name, {10.5f, 3.6f});
    std::vector<engine::TextMesh*> below{income};
    if (engine::Transform* hint = floor.GetTransform().Find("RateHint"))
        if (auto* text = hint->GetGameObject().GetComponent<engine::TextMesh>()) below.push_back(text);
    for (engine::TextMesh* label : below) {
        FromTop(*label, {10.5f, 2.2f});
        label->GetGameObject().AddComponent<LabelBelow>().Above = name;
    }
}

} // namespace

void BuildReadability(engine::Scene& s, GameSceneObjects& out) {
    std::vector<engine::Button*> buttons;
    for (engine::GameObject* canvas : {out.canvas.Get(), out.adOverlayCanvas.Get()})
        if (canvas) CollectButtons(canvas->GetTransform(), buttons);
    for (engine::Button* b : buttons) MarkInterfaceButton(s, *b);

    FloorManager* floors = out.floorManager.Get();
    if (!floors) return;
    MarkBuyFloorButton(s, *floors);
    if (Floor* floor = floors->FloorTemplate.Get()) RoomForFloorLabels(*floor);
    // Labels on the world's buttons stay on their faces.
    if (engine::TextMesh* price = floors->BuyNewFloorPrice.Get()) price->SetBox({5.6f, 1.3f});
    if (engine::TextMesh* video = floors->WatchVideoButtonText.Get()) video->SetBox({5.6f, 1.3f});
    // The depot's stock stays on its roof, its sign between the depot and the road's end.
    if (Depot* depot = out.depot.Get()) {
        if (engine::TextMesh* amount = depot->AmountText.Get()) amount->SetBox({6, 1.9f});
        if (engine::Transform* sign = depot->GetTransform().Find("DepotSign"))
            if (auto* text = sign->GetGameObject().GetComponent<engine::TextMesh>()) text->SetBox({10, 1.6f});
    }
}

} // namespace game
