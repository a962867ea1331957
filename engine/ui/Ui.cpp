/*
 * Turns anchored rectangles, images, texts and buttons into draw calls, and screen points into the
 * object that should take the pointer. Rectangles are not stored: each request climbs the parents
 * to a canvas and works its way back down in canvas units. Canvases list themselves in the scene's
 * context while they run; Canvases() filters and sorts that list, and Walk() goes through each
 * tree in drawing order. DrawInterface and RaycastInterface share both, so picking agrees with
 * what is seen on top. Buttons and toggles answer pointer events by changing a tint or raising an
 * event.
 */
#include "engine/loop/Engine.h"
#include "engine/render/DrawContext.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/text/TextMetrics.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextSizeGroup.h"
#include "engine/ui/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

// --- layout -------------------------------------------------------------------

float Canvas::ScaleFactor() const {
    const AppInfo& app = GetEngine().App();
    float sx = app.screenWidth / referenceResolution.x, sy = app.screenHeight / referenceResolution.y;
    // The smaller ratio makes the whole reference fit; the floor keeps the divisions by the scale
    // from dividing by zero. On a 1080 × 2400 screen the ratios are 1 and 1.25, so the scale is 1
    // and the canvas is 1080 × 2400 units.
    return std::max(0.0001f, std::min(sx, sy));
}

void Canvas::OnEnable() {
    auto& running = GetScene().GetContext().Get<Running>().canvases;
    // A canvas listed twice would be drawn twice, as Canvases() does not look for duplicates.
    if (std::find(running.begin(), running.end(), this) == running.end()) running.push_back(this);
}

void Canvas::OnDisable() {
    // Canvases() dereferences the listed pointers, so a canvas has to leave the list when it stops
    // running.
    std::erase(GetScene().GetContext().Get<Running>().canvases, this);
}

Rect Canvas::CanvasRect() const {
    const AppInfo& app = GetEngine().App();
    float s = ScaleFactor();
    return {0, 0, app.screenWidth / s, app.screenHeight / s};
}

// Recurses with CanvasRect() up to the canvas. Objects without either component are passed over,
// and where an ancestor has both, its RectTransform decides.
Rect RectTransform::ParentRect() const {
    for (Transform* t = GetTransform().Parent(); t; t = t->Parent()) {
        GameObject& go = t->GetGameObject();
        if (auto* rt = go.GetComponent<RectTransform>()) return rt->CanvasRect();
        if (auto* c = go.GetComponent<Canvas>()) return c->CanvasRect();
    }
    // Reached when no ancestor has a rectangle: the element may sit on the root canvas's own
    // object.
    if (auto* c = GetGameObject().GetComponent<Canvas>()) return c->CanvasRect();
    return {0, 0, 1080, 1920};
}

Rect RectTransform::CanvasRect() const {
    Rect p = ParentRect();
    Vec2 aMin{p.x + p.width * anchorMin.x, p.y + p.height * anchorMin.y};
    Vec2 aMax{p.x + p.width * anchorMax.x, p.y + p.height * anchorMax.y};
    // The size delta is added to the anchors' span, so a negative one insets. Stretched over 1080
    // × 1920 with a delta of -40 each way and a centred pivot, the element is 1040 × 1880 at (20,
    // 20).
    Vec2 size{aMax.x - aMin.x + sizeDelta.x, aMax.y - aMin.y + sizeDelta.y};
    Vec2 pivotPos{Lerp(aMin.x, aMax.x, pivot.x) + anchoredPosition.x, Lerp(aMin.y, aMax.y, pivot.y) + anchoredPosition.y};
    return {pivotPos.x - size.x * pivot.x, pivotPos.y - size.y * pivot.y, size.x, size.y};
}

float RectTransform::CanvasScale() const {
    for (const Transform* t = &GetTransform(); t; t = t->Parent())
        if (auto* c = t->GetGameObject().GetComponent<Canvas>()) return c->ScaleFactor();
    return 1;
}

// --- graphics -----------------------------------------------------------------

void Image::DrawUi(DrawContext& ctx, const Rect& r) const {
    Color c = m_color * m_tint;
    // A clear fill with a visible outline still goes on.
    if (c.a <= 0 && m_outline.a <= 0) return;
    if (m_picture) {
        // Translation first, then scale, so that the picture's unit square lands on the rectangle;
        // the real size is passed along because the frame hides it. Both pushes need their pop.
        ctx.Push(Affine2D::Translate({r.x, r.y}));
        ctx.Push(Affine2D::Scale({r.width, r.height}));
        m_picture(ctx, c, m_fillAmount, {r.width, r.height});
        ctx.Pop();
        ctx.Pop();
        return;
    }
    switch (m_fillMethod) {
    case FillMethod::None:
        ctx.Rect(r.Center(), {r.width, r.height}, c, m_cornerRadius, m_outline, m_outlineWidth);
        break;
    case FillMethod::Horizontal: {
        float w = r.width * m_fillAmount;
        // The radius is held to half the filled width: 5% of a 200 unit bar is 10 wide, so its
        // corners are at most 5.
        if (w > 0) ctx.Rect({r.x + w / 2, r.y + r.height / 2}, {w, r.height}, c, std::min(m_cornerRadius, w / 2));
        break;
    }
    case FillMethod::Vertical: {
        float h = r.height * m_fillAmount;
        if (h > 0) ctx.Rect({r.x + r.width / 2, r.y + h / 2}, {r.width, h}, c, std::min(m_cornerRadius, h / 2));
        break;
    }
    case FillMethod::Radial: {
        if (m_fillAmount <= 0) break;
        // The centre plus at most 41 rim points. This relies on SetFillAmount() keeping the amount
        // within 0 to 1.
        Vec2 pts[42];
        int n = 0;
        Vec2 center = r.Center();
        pts[n++] = center;
        const int segments = 40;
        int used = std::max(1, static_cast<int>(std::ceil(segments * m_fillAmount)));
        for (int i = 0; i <= used; ++i) {
            // Starts at the top and runs clockwise. A quarter fill uses 10 segments of 9 degrees,
            // ending at the right.
            float a = std::numbers::pi_v<float> / 2 - 2 * std::numbers::pi_v<float> * m_fillAmount * i / used;
            pts[n++] = {center.x + std::cos(a) * r.width / 2, center.y + std::sin(a) * r.height / 2};
        }
        ctx.Polygon(std::span<const Vec2>(pts, static_cast<size_t>(n)), c);
        break;
    }
    }
}

float Text::DisplayedFontSize(Vec2 box) const {
    const float own = OwnFitSize(box);
    const TextSizeGroup* group = m_group.Get();
    // When the group has no member to measure, SharedSize() is huge and the text keeps its own
    // size.
    return group ? std::min(own, group->SharedSize()) : own;
}

void Text::SetSizeGroup(TextSizeGroup* group) { m_group = group; }

// Links both ways: the group needs the text to measure it, and the text needs the group to ask for
// the shared size.
void TextSizeGroup::Add(Text& text) {
    m_members.emplace_back(&text);
    text.SetSizeGroup(this);
}

float TextSizeGroup::SharedSize() const {
    float smallest = 1e9f;
    for (const Ref<Text>& ref : m_members) {
        const Text* t = ref.Get();
        const auto* rect = t ? t->GetComponent<RectTransform>() : nullptr;
        if (!rect || !t->GetGameObject().ActiveInHierarchy() || t->GetText().empty()) continue;
        const Rect r = rect->CanvasRect();
        // Asks for the own fit, not the displayed size, which would call back into this method
        // without end.
        smallest = std::min(smallest, t->OwnFitSize({r.width, r.height}));
    }
    return smallest;
}

float Text::OwnFitSize(Vec2 box) const {
    const float scale = std::clamp(GetEngine().App().textScale, 0.5f, 3.0f);
    // The setters of text, size and weight reset m_fitBox to force a new fit; a new setter that
    // affects the fit must do so too. Only the last box is remembered.
    if (box.x != m_fitBox.x || box.y != m_fitBox.y || scale != m_fitScale) {
        m_fitBox = box;
        m_fitScale = scale;
        // A text too long even at its own size shrinks to half of it before it spills.
        m_fitted = FitFontSize(m_text, m_fontSize * scale, m_bold, box, m_fontSize * 0.5f);
    }
    return m_fitted;
}

void Text::DrawUi(DrawContext& ctx, const Rect& r) const {
    Color c = m_color * m_tint;
    if (m_text.empty() || c.a <= 0) return;
    const float size = DisplayedFontSize({r.width, r.height});
    float x = m_h == HAlign::Left ? r.x : (m_h == HAlign::Right ? r.XMax() : r.x + r.width / 2);
    float y = m_v == VAlign::Top ? r.YMax() : (m_v == VAlign::Bottom ? r.y : r.y + r.height / 2);
    // Drawn before the text so that it lies beneath, and its alpha is multiplied by the text's so
    // that both fade together.
    if (m_shadow.a > 0)
        ctx.Text(m_text, {x + size * 0.05f, y - size * 0.06f}, size, m_shadow.WithAlpha(m_shadow.a * c.a), m_h, m_v,
                 m_bold, {r.width, r.height});
    ctx.Text(m_text, {x, y}, size, c, m_h, m_v, m_bold, {r.width, r.height});
}

// --- button and toggle --------------------------------------------------------

void Button::Remap(const CloneMap& map) { map(targetGraphic); }

void Button::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
    ApplyTint();
}

void Button::SetInteractable(bool i) {
    if (m_interactable == i) return;
    m_interactable = i;
    // Forgets the press, so that a button enabled again does not come back looking pressed.
    if (!i) m_pressed = false;
    ApplyTint();
}

// Disabled outranks pressed, which outranks normal. The tint is kept apart from the graphic's own
// colour, which stays as it was set.
void Button::ApplyTint() {
    if (Graphic* g = targetGraphic.Get())
        g->SetTintMultiplier(!m_interactable ? disabledColor : (m_pressed ? pressedColor : normalColor));
}

void Button::OnPointerDown(const PointerEventData&) {
    if (!m_interactable) return;
    m_pressed = true;
    ApplyTint();
}

void Button::OnPointerUp(const PointerEventData&) {
    m_pressed = false;
    ApplyTint();
}

void Button::OnPointerClick(const PointerEventData&) {
    if (m_interactable && IsActiveAndEnabled()) OnClick.Raise();
}

void Toggle::SetIsOn(bool on) {
    if (m_isOn == on) return;
    // Stored before the event is raised, so a listener reads the new value, and one that sets the
    // same value again raises nothing.
    m_isOn = on;
    OnValueChanged.Raise(on);
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (m_interactable) SetIsOn(!m_isOn);
}

// --- drawing and picking ------------------------------------------------------

namespace {

struct CanvasEntry {
    Canvas* canvas;
    bool operator<(const CanvasEntry& o) const {
        // Lowest first, so higher orders are drawn later. std::sort does not keep equal entries in
        // place, hence the second key.
        if (canvas->sortOrder != o.canvas->sortOrder) return canvas->sortOrder < o.canvas->sortOrder;
        return canvas->Sequence() < o.canvas->Sequence();
    }
};

// A canvas inside another running canvas is drawn as part of it, not on its own.
bool InsideAnotherCanvas(const Canvas& canvas) {
    // Starts at the parent, so that a canvas does not find itself.
    for (const Transform* t = canvas.GetTransform().Parent(); t; t = t->Parent())
        if (auto* c = t->GetGameObject().GetComponent<Canvas>(); c && c->IsActiveAndEnabled()) return true;
    return false;
}

template <class Visit>
void Walk(Transform& t, Visit& visit) {
    // An object's graphics come before its children's, so children cover parents and later
    // siblings cover earlier ones. An inactive object hides its whole subtree; one without a
    // RectTransform draws nothing itself but still passes the walk on.
    GameObject& go = t.GetGameObject();
    if (!go.ActiveInHierarchy()) return;
    if (auto* rt = go.GetComponent<RectTransform>()) {
        for (const auto& c : go.Components())
            if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->IsActiveAndEnabled()) visit(*g, *rt);
    }
    for (Transform* child : t.Children()) Walk(*child, visit);
}

std::vector<CanvasEntry>& Canvases(Scene& scene) {
    // The next call refills this same vector, so a caller must be done with the returned reference
    // before anything calls Canvases() again.
    static std::vector<CanvasEntry> canvases; // reused frame to frame
    canvases.clear();
    if (const auto* running = scene.GetContext().Find<Canvas::Running>())
        for (Canvas* c : running->canvases)
            if (c->IsActiveAndEnabled() && !InsideAnotherCanvas(*c)) canvases.push_back({c});
    std::sort(canvases.begin(), canvases.end());
    return canvases;
}

} // namespace

void DrawInterface(Scene& scene, DrawList& list, double time) {
    DrawContext ctx(list, time);
    for (const CanvasEntry& e : Canvases(scene)) {
        float s = e.canvas->ScaleFactor();
        // Flips y, as canvas units go up and the list's pixels go down. With a scale of 2 and a
        // height of 2000, canvas point (100, 50) lands on pixel (200, 1900).
        Affine2D frame{{0, list.Height()}, {s, 0}, {0, -s}};
        auto visit = [&](Graphic& g, RectTransform& rt) {
            ctx.SetFrame(frame);
            g.DrawUi(ctx, rt.CanvasRect());
        };
        Walk(e.canvas->GetTransform(), visit);
    }
}

Rect HitRect(const Graphic& graphic, const RectTransform& rect, float canvasScale) {
    Rect r = rect.CanvasRect();
    GameObject& go = graphic.GetGameObject();
    if (!go.GetComponent<Button>() && !go.GetComponent<Toggle>()) return r;
    // Points to pixels to canvas units: at 3 pixels a point and a scale of 1.5 the least side is
    // 96 units, so a 60 wide button reaches 18 further on each side.
    const float least = kMinTapPoints * graphic.GetEngine().App().pixelsPerPoint / std::max(canvasScale, 0.0001f);
    const float w = std::max(r.width, least), h = std::max(r.height, least);
    return {r.x + (r.width - w) / 2, r.y + (r.height - h) / 2, w, h};
}

GameObject* RaycastInterface(Scene& scene, Vec2 screenPoint) {
    auto& canvases = Canvases(scene);
    // Topmost canvas first; the first one with a hit ends the search, even if the hit is no
    // button.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        float s = it->canvas->ScaleFactor();
        Vec2 p{screenPoint.x / s, screenPoint.y / s};
        GameObject* top = nullptr;   // drawn last of those under the point
        bool topPressable = false;
        GameObject* near = nullptr;  // the nearest button whose margin holds the point, above `top`
        float nearDistance = 0;
        auto visit = [&](Graphic& g, RectTransform& rt) {
            if (!g.RaycastTarget()) return;
            const Rect own = rt.CanvasRect();
            if (own.Contains(p)) {
                top = &g.GetGameObject();
                topPressable = top->GetComponent<Button>() || top->GetComponent<Toggle>();
                near = nullptr; // drawn over every margin so far
            } else if (HitRect(g, rt, s).Contains(p)) {
                // Only buttons and toggles get here, since for other graphics HitRect() is the
                // rectangle already tested. At equal distances the one drawn earlier stays.
                const float d = (own.Center() - p).Length();
                if (!near || d < nearDistance) {
                    near = &g.GetGameObject();
                    nearDistance = d;
                }
            }
        };
        Walk(it->canvas->GetTransform(), visit);
        // A tap on a panel just beside a small button gives the button; a tap right on another
        // button stays with that one.
        if (near && !topPressable) return near;
        if (top) return top;
    }
    return nullptr;
}

} // namespace engine
