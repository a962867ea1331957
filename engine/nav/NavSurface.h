// A walkable rectangle of the navigation mesh, in its object's horizontal plane:
// centre and size in local x and z. Agents walk on the surface under them.
#pragma once

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"

namespace engine {

class NavSurface : public Behaviour<NavSurface> {
public:
    Vec2 Center() const { return m_center; }
    void SetCenter(Vec2 c) { m_center = c; }
    Vec2 Size() const { return m_size; }
    void SetSize(Vec2 s) { m_size = s; }

    // World height of the surface.
    float Height() const;
    // Whether a world point lies over the surface (within tolerance, horizontally).
    bool ContainsXZ(Vec3 world, float tolerance = 0) const;
    // The nearest world point of the surface to a world point.
    Vec3 ClosestPoint(Vec3 world) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    Vec2 m_center;
    Vec2 m_size{10, 10};
};

} // namespace engine
