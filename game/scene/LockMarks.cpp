/*
 * Walks both canvases for buttons, then gives each one that has a RectTransform a hidden padlock
 * picture and a LockMark component linking the two. The world's new-floor button gets the same
 * pairing with a sprite instead of a picture. The marks start inactive, and LockMark holds the
 * links needed to show them later.
 */
#include "game/scene/LockMarks.h"

#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/art/Icons.h"
#include "game/art/Sprites.h"
#include "game/production/FloorManager.h"
#include "game/scene/SceneKit.h"
#include "game/ui/LockMark.h"

#include <algorithm>
#include <vector>

namespace game {

namespace {

void CollectButtons(engine::Transform& t, std::vector<engine::Button*>& out) {
    if (auto* b = t.GetGameObject().GetComponent<engine::Button>()) out.push_back(b);
    for (engine::Transform* child : t.Children()) CollectButtons(*child, out);
}

// The padlock sits in the button's top left corner, small enough to leave its label clear.
void MarkInterfaceButton(engine::Scene& s, engine::Button& button) {
    auto* rect = button.GetComponent<engine::RectTransform>();
    if (!rect) return;
    // The shorter side decides: a 360 by 100 button gets 100 * 0.45 = 45, while one 60 high would
    // give 27 and is raised to 36.
    const float size = std::clamp(std::min(rect->sizeDelta.x, rect->sizeDelta.y) * 0.45f, 36.0f, 60.0f);
    engine::GameObject& mark = kit::Ui(s, button.GetGameObject().Name() + "Lock", &button.GetTransform(), {0, 1},
                                       {size * 0.55f, -size * 0.55f}, {size, size});
    auto& picture = mark.AddComponent<engine::Image>();
    picture.SetPicture(art::LockPicture);
    // The padlock lies over the button, so it must not take the pointer from it.
    picture.SetRaycastTarget(false);
    mark.SetActive(false);
    auto& lock = button.GetGameObject().AddComponent<LockMark>();
    lock.Button = &button;
    lock.Mark = &mark;
}

} // namespace

void BuildLockMarks(engine::Scene& s, GameSceneObjects& out) {
    // All buttons are gathered before any is marked, because marking adds children to the
    // transforms being walked.
    std::vector<engine::Button*> buttons;
    for (engine::GameObject* canvas : {out.canvas.Get(), out.adOverlayCanvas.Get()})
        if (canvas) CollectButtons(canvas->GetTransform(), buttons);
    for (engine::Button* b : buttons) MarkInterfaceButton(s, *b);

    FloorManager* floors = out.floorManager.Get();
    SpriteButton* buy = floors ? floors->BuyNewFloorButton.Get() : nullptr;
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

} // namespace game
