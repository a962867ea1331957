// Something drawn in the world. Renderers draw in their object's horizontal (x/z)
// plane, in world units; lower sorting orders draw first, then lower heights (y).
#pragma once

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"

namespace engine {

class DrawContext;

class Renderer : public Component {
public:
    int SortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order) { m_sortingOrder = order; }
    // The world box that encloses what is drawn.
    virtual Bounds GetBounds() const = 0;
    // Draws with the context's frame set to the object's horizontal plane.
    virtual void Draw(DrawContext& ctx) const = 0;
    // True when what it draws may lie far from its object (world-space particles): a
    // CullGroup above it then does not hide it.
    virtual bool DrawsAwayFromItsObject() const { return false; }

private:
    int m_sortingOrder = 0;
};

// A vector picture in local units: its bounds and how to draw it with a tint.
struct VectorSprite {
    Rect bounds; // local x/z extent (x, y = lower-left corner)
    void (*draw)(DrawContext& ctx, Color tint, float phase) = nullptr;
};

class SpriteRenderer : public Behaviour<SpriteRenderer, Renderer> {
public:
    const VectorSprite* Sprite() const { return m_sprite; }
    void SetSprite(const VectorSprite* sprite) { m_sprite = sprite; }
    Color GetColor() const { return m_color; }
    void SetColor(Color c) { m_color = c; }
    // A free parameter passed to the picture (animation phase, fill level ...).
    float Phase() const { return m_phase; }
    void SetPhase(float p) { m_phase = p; }

    Bounds GetBounds() const override;
    void Draw(DrawContext& ctx) const override;

private:
    const VectorSprite* m_sprite = nullptr;
    Color m_color = Color::White();
    float m_phase = 0;
};

} // namespace engine
