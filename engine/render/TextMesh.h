// A text label in the world, lying in its object's horizontal plane and read from
// above. Setting the same text again does nothing.
#pragma once

#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"

#include <string>

namespace engine {

class TextMesh : public Behaviour<TextMesh, Renderer> {
public:
    const std::string& Text() const { return m_text; }
    void SetText(std::string_view text) {
        if (text != m_text) m_text.assign(text);
    }
    // Height of a line in world units.
    float CharacterSize() const { return m_characterSize; }
    void SetCharacterSize(float s) { m_characterSize = s; }
    Color GetColor() const { return m_color; }
    void SetColor(Color c) { m_color = c; }
    float Alpha() const { return m_color.a; }
    void SetAlpha(float a) { m_color.a = a; }
    bool Bold() const { return m_bold; }
    void SetBold(bool b) { m_bold = b; }
    HAlign Alignment() const { return m_align; }
    void SetAlignment(HAlign a) { m_align = a; }
    Color OutlineColor() const { return m_outline; }
    void SetOutlineColor(Color c) { m_outline = c; }
    // Floating labels: seen from above, a label's height would not show, so it is drawn
    // this many units up the screen per unit of height above the ground (0: not at all).
    float LiftWithHeight() const { return m_liftWithHeight; }
    void SetLiftWithHeight(float lift) { m_liftWithHeight = lift; }

    Bounds GetBounds() const override;
    void Draw(DrawContext& ctx) const override;

private:
    std::string m_text;
    float m_characterSize = 1;
    Color m_color = Color::White();
    Color m_outline{0, 0, 0, 0};
    bool m_bold = true;
    HAlign m_align = HAlign::Center;
    float m_liftWithHeight = 0;
};

} // namespace engine
