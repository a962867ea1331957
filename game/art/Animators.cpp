#include "game/art/Animators.h"

#include "engine/loop/Engine.h"
#include "engine/nav/NavAgent.h"
#include "engine/render/DrawContext.h"
#include "engine/render/TextMesh.h"
#include "game/art/Sprites.h"
#include "game/selling/Depot.h"
#include "game/selling/Truck.h"

#include <algorithm>
#include <cmath>

namespace game::art {

void ChickenRenderer::Awake() { m_agent = GetComponent<engine::NavAgent>(); }

engine::Bounds ChickenRenderer::GetBounds() const {
    const engine::Rect r = Chicken().bounds;
    const engine::Vec3 p = GetTransform().Position();
    const float half = std::max(std::max(-r.x, r.XMax()), std::max(-r.y, r.YMax()));
    return {p, {half, 0.5f, half}};
}

void ChickenRenderer::Draw(engine::DrawContext& ctx) const {
    float speed = m_agent && m_agent->IsActiveAndEnabled() ? m_agent->Velocity().Magnitude() : 0.0f;
    // Each chicken steps at its own rate and offset, so a flock does not march in step. The
    // walk is drawn in kWalkPoses poses, so that a hundred chickens are a few pictures that
    // a back end draws once and reuses wherever a chicken stands or turns.
    constexpr int kWalkPoses = 16;
    constexpr double kPoseAngle = 2 * 3.14159265358979323846 / kWalkPoses;
    static const uint32_t picture = engine::NewPictureId();
    int pose = kWalkPoses; // standing
    if (speed >= 0.05f) {
        const double phase = ctx.Time() * (6.0 + 3.0 * speed) + Slot() * 0.77;
        pose = static_cast<int>(std::fmod(std::floor(phase / kPoseAngle), kWalkPoses));
        if (pose < 0) pose += kWalkPoses;
    }
    if (ctx.BeginGroup(engine::PictureKey(picture, static_cast<uint32_t>(pose))))
        Chicken().draw(ctx, engine::Color::White(), pose == kWalkPoses ? -1.0f : static_cast<float>(pose * kPoseAngle));
    ctx.EndGroup();
}

engine::Vec2 LabelEgg::Place(const engine::TextMesh& label) {
    // The width estimate of the labels' stacking: 0.6 of the size a character, centred.
    const float size = label.CharacterSize();
    const float halfWidth = size * 0.3f * static_cast<float>(label.Text().size());
    return {-halfWidth - 0.45f * size, label.LiftWithHeight() * label.GetTransform().Position().y};
}

engine::Bounds LabelEgg::GetBounds() const {
    const auto* label = GetComponent<engine::TextMesh>();
    const engine::Vec3 p = GetTransform().Position();
    if (!label) return {p, {}};
    const engine::Vec2 at = Place(*label);
    const float r = label->CharacterSize() * 0.5f;
    return {GetTransform().TransformPoint({at.x, 0, at.y}), {r, 0.1f, r}};
}

void LabelEgg::Draw(engine::DrawContext& ctx) const {
    const auto* label = GetComponent<engine::TextMesh>();
    if (!label || label->Text().empty() || label->Alpha() <= 0) return;
    const float a = label->Alpha();
    const float s = label->CharacterSize();
    const engine::Vec2 at = Place(*label);
    // The label's own outline colour rings the egg, so both read alike on grass.
    const engine::Color ring = label->OutlineColor();
    ctx.Ellipse(at, {0.36f * s, 0.46f * s}, ring.WithAlpha(ring.a * std::min(1.0f, 2 * a)));
    ctx.Ellipse(at, {0.3f * s, 0.4f * s}, engine::Color::Hex(0xfff3d6, a));
    ctx.Ellipse(at + engine::Vec2{-0.1f * s, 0.12f * s}, {0.08f * s, 0.12f * s}, engine::Color(1, 1, 1, 0.8f * a));
}

void TruckLook::Awake() {
    m_sprite = GetComponent<engine::SpriteRenderer>();
    m_truck = nullptr; // a copy's is its original's: its own is found at its first step
}

void TruckLook::LateUpdate() {
    auto* sprite = m_sprite.Get();
    game::Truck* truck = m_truck.Get();
    if (!truck) m_truck = truck = GetComponent<game::Truck>();
    game::Depot* depot = game::Depot::Instance();
    if (!sprite || !truck || !depot) return;
    double capacity = depot->GetCapacity();
    sprite->SetPhase(capacity > 0 ? static_cast<float>(std::min(1.0, truck->Amount / capacity)) : 0.0f);
}

} // namespace game::art
