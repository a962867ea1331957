// The scene's building blocks (objects, labels, panels, buttons, popup frames) and its
// palette, shared by the files that build parts of the scene. Defined in GameScene.cpp.
#pragma once
// Private to game: only its own files include this header.

#include "engine/render/DrawList.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextSizeGroup.h"
#include "game/scene/PopupButton.h"

#include <string>
#include <string_view>

namespace game::kit {

extern const engine::Color kInk;
extern const engine::Color kCream;
extern const engine::Color kGold;
extern const engine::Color kGreen;
extern const engine::Color kPurple;
extern const engine::Color kBlue;
extern const engine::Color kRed;

struct UiButton {
    engine::Button* button;
    engine::Text* label;
};

// A popup: a panel in the middle of the screen with a title and a close button.
struct PopupFrame {
    engine::GameObject* root;
    engine::Transform* body;
};

engine::GameObject& Object(engine::Scene& s, std::string name, engine::Transform* parent, engine::Vec3 local);
engine::TextMesh& Label(engine::GameObject& go, float size, engine::Color color, engine::Color outline);
engine::GameObject& Ui(engine::Scene& s, std::string name, engine::Transform* parent, engine::Vec2 anchor,
                       engine::Vec2 position, engine::Vec2 size);
engine::Image& Panel(engine::GameObject& go, engine::Color color, float radius);
engine::Text& UiText(engine::Scene& s, std::string name, engine::Transform* parent, engine::Vec2 anchor,
                     engine::Vec2 position, engine::Vec2 size, std::string_view text, float fontSize,
                     engine::Color color, engine::HAlign h);
UiButton MakeButton(engine::Scene& s, std::string name, engine::Transform* parent, engine::Vec2 anchor,
                    engine::Vec2 position, engine::Vec2 size, std::string_view text, engine::Color color,
                    float fontSize);
void OpensPopup(engine::Button& button, UIPopup& popup, PopupButton::Action action);
// The size group of the captions under this object (made on first use): a column of
// captions drawn at one size.
engine::TextSizeGroup& CaptionSizes(engine::Transform* parent);
PopupFrame MakePopupFrame(engine::Scene& s, std::string name, engine::Transform* parent, std::string_view title,
                          engine::Vec2 size);
void AddCloseButton(engine::Scene& s, const std::string& name, PopupFrame& frame, UIPopup& popup,
                    engine::Vec2 size);

} // namespace game::kit
