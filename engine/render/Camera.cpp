/*
 * Converts between screen pixels and world positions for an orthographic view, and finds the main
 * camera. Both directions share one scale, taken from the screen height, and measure from the
 * middle of the screen along the transform's right and up axes. The main camera comes from a cache
 * while it still qualifies, otherwise from a depth-first walk over the current scene's roots.
 */
#include "engine/render/Camera.h"

#include "engine/loop/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {
Camera* FindMain(const Transform& t) {
    GameObject& go = t.GetGameObject();
    // An inactive object ends the search of its whole branch.
    if (!go.ActiveInHierarchy()) return nullptr;
    if (auto* c = go.GetComponent<Camera>(); c && c->IsActiveAndEnabled() && go.CompareTag("MainCamera")) return c;
    for (Transform* child : t.Children())
        if (Camera* c = FindMain(*child)) return c;
    return nullptr;
}
} // namespace

float Camera::Aspect() const {
    const AppInfo& app = GetEngine().App();
    return app.screenHeight > 0 ? static_cast<float>(app.screenWidth) / static_cast<float>(app.screenHeight) : 1.0f;
}

float Camera::PixelsPerUnit() const {
    // The size is half the visible height: 1000 pixels at size 5 give 1000 / (2 * 5) = 100 pixels
    // per unit.
    return static_cast<float>(GetEngine().App().screenHeight) / (2 * m_orthographicSize);
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    const AppInfo& app = GetEngine().App();
    float ppu = PixelsPerUnit();
    float dx = (screen.x - app.screenWidth / 2.0f) / ppu;
    float dy = (screen.y - app.screenHeight / 2.0f) / ppu;
    const Transform& t = GetTransform();
    return {t.Position() + t.Right() * dx + t.Up() * dy, t.Forward()};
}

// Distance along the view direction is dropped, so points on one line of sight share a pixel.
Vec2 Camera::WorldToScreenPoint(Vec3 world) const {
    const AppInfo& app = GetEngine().App();
    float ppu = PixelsPerUnit();
    const Transform& t = GetTransform();
    Vec3 rel = world - t.Position();
    return {Vec3::Dot(rel, t.Right()) * ppu + app.screenWidth / 2.0f, Vec3::Dot(rel, t.Up()) * ppu + app.screenHeight / 2.0f};
}

Vec3 Camera::ScreenToWorldPoint(Vec2 screen) const { return ScreenPointToRay(screen).origin; }

Camera* Camera::Main() {
    // Cached per session: two scenes side by side each have their own main camera.
    Ref<Camera>& cached = Context::Current().Get<CachedObject<Camera>>().ref;
    if (Camera* c = cached.Get(); c && c->IsActiveAndEnabled() && c->GetGameObject().CompareTag("MainCamera"))
        return c;
    Scene* scene = Scene::Current();
    if (!scene) return nullptr;
    for (Transform* root : scene->Roots())
        if (Camera* c = FindMain(*root)) {
            cached = c;
            return c;
        }
    // A miss is not cached, so the next call searches again.
    return nullptr;
}

} // namespace engine
