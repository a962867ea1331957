// An orthographic camera. With the usual top-down set-up (rotation 90° about x) it
// looks down −y with screen-up = +z. Screen points are pixels with the origin at
// the bottom left. The main camera is the first running camera tagged "MainCamera".
#pragma once

#include "engine/math/Vector.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"

namespace engine {

class Camera : public Behaviour<Camera> {
public:
    float OrthographicSize() const { return m_orthographicSize; }
    void SetOrthographicSize(float s) { m_orthographicSize = s; }
    Color BackgroundColor() const { return m_background; }
    void SetBackgroundColor(Color c) { m_background = c; }
    // Width divided by height of the screen.
    float Aspect() const;
    float PixelsPerUnit() const;

    Ray ScreenPointToRay(Vec2 screen) const;
    Vec2 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec2 screen) const;

    static Camera* Main();

private:
    float m_orthographicSize = 5;
    Color m_background = Color::Hex(0x8fc46a);
};

} // namespace engine
