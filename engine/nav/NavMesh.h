// The walkable surfaces of the running scene.
#pragma once
// Private to engine: only its own files include this header.

#include "engine/math/Vector.h"

#include <vector>

namespace engine {

class NavSurface;

class NavMesh {
public:
    void Add(NavSurface& s);
    void Remove(NavSurface& s);
    // The surface under a world point (within tolerance), the latest added first.
    NavSurface* SurfaceAt(Vec3 world, float tolerance) const;
    size_t SurfaceCount() const { return m_surfaces.size(); }

private:
    std::vector<NavSurface*> m_surfaces;
};

} // namespace engine
