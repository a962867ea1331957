// Draws the world's renderers as seen by the main camera into a draw list:
// background first, then renderers by sorting order, height and creation order.
#pragma once
// Private to engine: only its own files include this header.

namespace engine {

class DrawList;
class Scene;

void DrawWorld(Scene& scene, DrawList& list, double time);

} // namespace engine
