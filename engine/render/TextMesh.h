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
        if (text == m_text) return;
        m_text.assign(text);
        m_fitScale = 0;
    }
    // Height of a line in world units, before the app's text scale.
    float CharacterSize() const { return m_characterSize; }
    void SetCharacterSize(float s) {
        m_characterSize = s;
        m_fitScale = 0;
    }
    // The room the label has (world units; a side of 0 does not limit): a longer text
    // breaks into lines at its width, and is drawn smaller rather than past it.
    Vec2 Box() const { return m_box; }
    void SetBox(Vec2 box) {
        m_box = box;
        m_fitScale = 0;
    }
    // Which edge of the text lies on the object's place: the middle, or the top (the text
    // grows downwards) or the bottom.
    VAlign VerticalAlignment() const { return m_vAlign; }
    void SetVerticalAlignment(VAlign v) { m_vAlign = v; }
    // The height of a line it is drawn at: its size times the app's text scale, within Box.
    float DisplayedSize() const;
    // The height of all its lines as drawn (world units).
    float DisplayedHeight() const;
    Color GetColor() const { return m_color; }
    void SetColor(Color c) { m_color = c; }
    float Alpha() const { return m_color.a; }
    void SetAlpha(float a) { m_color.a = a; }
    bool Bold() const { return m_bold; }
    void SetBold(bool b) {
        m_bold = b;
        m_fitScale = 0;
    }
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
    Vec2 m_box{0, 0};
    VAlign m_vAlign = VAlign::Middle;
    mutable float m_fitScale = 0; // 0: work the size out again (the height too)
    mutable float m_fitted = 0;
    // The height of the lines at the fitted size, kept while m_fitScale holds: labels
    // stacked under others ask for it every frame.
    mutable float m_heightScale = 0;
    mutable float m_height = 0;
};

} // namespace engine
