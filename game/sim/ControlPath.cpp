/*
 * Turns a textual control name into a game object, and a game object into a pixel position. A name
 * starting with Floor# goes through the session's floor list, any other through a search of the
 * scene. A miss comes back as a null object with the reason in words, so a caller checks the
 * lookup before passing the object to ScreenPoint.
 */
#include "game/sim/ControlPath.h"

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/production/Floor.h"
#include "game/production/FloorManager.h"
#include "game/scene/GameSession.h"

#include <charconv>

namespace game::sim {

ControlLookup FindControl(GameSession& session, std::string_view path) {
    constexpr std::string_view kFloor = "Floor#";
    if (path.substr(0, kFloor.size()) != kFloor) {
        engine::GameObject* go = session.GetScene().Find(path);
        if (!go) return {nullptr, "no active control named " + std::string(path)};
        return {go, {}};
    }
    const size_t slash = path.find('/');
    // For "Floor#12/Lift" the slash is at 8, so 8 - 6 = 2 characters, "12", are kept; without a
    // slash the whole rest is taken.
    const std::string_view index = path.substr(kFloor.size(), slash == std::string_view::npos ? slash : slash - kFloor.size());
    size_t n = 0;
    const auto parsed = std::from_chars(index.data(), index.data() + index.size(), n);
    // from_chars stops at the first character that is not a digit, so the end must be reached too,
    // or "3x" would pass as 3.
    if (index.empty() || parsed.ec != std::errc() || parsed.ptr != index.data() + index.size())
        return {nullptr, "bad floor number in " + std::string(path)};
    auto* floors = session.Objects().floorManager.Get();
    // Zero is refused before n - 1 could wrap round to a huge index.
    Floor* floor = floors && n >= 1 && n <= floors->Floors.size() ? floors->Floors[n - 1].Get() : nullptr;
    if (!floor) return {nullptr, "no floor " + std::string(index)};
    if (slash == std::string_view::npos || slash + 1 == path.size()) return {&floor->GetGameObject(), {}};
    engine::Transform* child = floor->GetTransform().Find(path.substr(slash + 1));
    if (!child) return {nullptr, "no control " + std::string(path)};
    return {&child->GetGameObject(), {}};
}

std::optional<engine::Vec2> ScreenPoint(engine::GameObject& control) {
    if (auto* rt = control.GetComponent<engine::RectTransform>()) {
        const engine::Rect r = rt->CanvasRect();
        const float s = rt->CanvasScale();
        return engine::Vec2{r.Center().x * s, r.Center().y * s};
    }
    engine::Camera* cam = engine::Camera::Main();
    if (!cam) return std::nullopt;
    return cam->WorldToScreenPoint(control.GetTransform().Position());
}

} // namespace game::sim
