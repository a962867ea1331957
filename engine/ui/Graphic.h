// Visible interface elements: Image (a filled, rounded rectangle or a picture, with
// a fill amount) and Text. Both have a colour with alpha and may be pointer targets.
#pragma once

#include "engine/math/Vector.h"
#include "engine/render/DrawList.h"
#include "engine/scene/Component.h"

#include <string>

namespace engine {

class DrawContext;
class TextSizeGroup;

class Graphic : public Component {
public:
    Color GetColor() const { return m_color; }
    void SetColor(Color c) { m_color = c; }
    float Alpha() const { return m_color.a; }
    void SetAlpha(float a) { m_color.a = a; }
    // A multiplier applied when drawing (a button's state tint).
    Color TintMultiplier() const { return m_tint; }
    void SetTintMultiplier(Color c) { m_tint = c; }
    bool RaycastTarget() const { return m_raycastTarget; }
    void SetRaycastTarget(bool r) { m_raycastTarget = r; }

    // Draws into the rectangle (screen pixels), the context's frame in canvas units.
    virtual void DrawUi(DrawContext& ctx, const Rect& canvasRect) const = 0;

protected:
    Color m_color = Color::White();
    Color m_tint = Color::White();
    bool m_raycastTarget = true;
};

enum class FillMethod { None, Horizontal, Vertical, Radial };

class Image : public Behaviour<Image, Graphic> {
public:
    float FillAmount() const { return m_fillAmount; }
    void SetFillAmount(float f) { m_fillAmount = Clamp01(f); }
    FillMethod GetFillMethod() const { return m_fillMethod; }
    void SetFillMethod(FillMethod m) { m_fillMethod = m; }
    float CornerRadius() const { return m_cornerRadius; }
    void SetCornerRadius(float r) { m_cornerRadius = r; }
    void SetOutline(Color c, float width) {
        m_outline = c;
        m_outlineWidth = width;
    }
    // A picture drawn in the element's rectangle instead of the plain shape; it is drawn
    // in a frame whose units span the rectangle from (0,0) to (1,1).
    void SetPicture(void (*picture)(DrawContext&, Color, float fill, Vec2 aspect)) { m_picture = picture; }

    void DrawUi(DrawContext& ctx, const Rect& canvasRect) const override;

private:
    float m_fillAmount = 1;
    FillMethod m_fillMethod = FillMethod::None;
    float m_cornerRadius = 0;
    Color m_outline{0, 0, 0, 0};
    float m_outlineWidth = 0;
    void (*m_picture)(DrawContext&, Color, float, Vec2) = nullptr;
};

class Text : public Behaviour<Text, Graphic> {
public:
    Text() { m_raycastTarget = false; }
    const std::string& GetText() const { return m_text; }
    void SetText(std::string_view t) {
        if (t == m_text) return;
        m_text.assign(t);
        m_fitBox = {-1, -1};
    }
    // The size the text is made at (canvas units), before the app's text scale.
    float FontSize() const { return m_fontSize; }
    void SetFontSize(float s) {
        m_fontSize = s;
        m_fitBox = {-1, -1};
    }
    bool Bold() const { return m_bold; }
    void SetBold(bool b) {
        m_bold = b;
        m_fitBox = {-1, -1};
    }
    // The size it is drawn at in a box (canvas units): its size times the app's text
    // scale, made smaller where the text, broken into lines at the box's width, would
    // not fit the box. Worked out again only when the text, the box or the scale change.
    float DisplayedFontSize(Vec2 box) const;
    // The size it fits its box at by itself, before a size group has its say.
    float OwnFitSize(Vec2 box) const;
    // The group whose members are all drawn at the smallest of their sizes (see TextSizeGroup).
    void SetSizeGroup(TextSizeGroup* group);
    void SetAlignment(HAlign h, VAlign v = VAlign::Middle) {
        m_h = h;
        m_v = v;
    }
    HAlign HorizontalAlignment() const { return m_h; }
    VAlign VerticalAlignment() const { return m_v; }
    void SetShadow(Color c) { m_shadow = c; }

    void DrawUi(DrawContext& ctx, const Rect& canvasRect) const override;

private:
    std::string m_text;
    float m_fontSize = 48;
    bool m_bold = true;
    HAlign m_h = HAlign::Center;
    VAlign m_v = VAlign::Middle;
    Color m_shadow{0, 0, 0, 0};
    Ref<TextSizeGroup> m_group;
    mutable Vec2 m_fitBox{-1, -1};
    mutable float m_fitScale = 0;
    mutable float m_fitted = 0;
};

} // namespace engine
