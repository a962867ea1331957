#include "engine/loop/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/CullGroup.h"
#include "engine/render/DrawContext.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/WorldRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/text/TextMetrics.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The frame that maps an object's local x/z plane to screen pixels (y down).
Affine2D ObjectFrame(const Transform& t, const Camera& cam, float screenW, float screenH) {
    auto toScreen = [&](Vec3 w) {
        Vec2 s = cam.WorldToScreenPoint(w);
        return Vec2{s.x, screenH - s.y};
    };
    (void)screenW;
    Vec2 o = toScreen(t.Position());
    Vec2 ex = toScreen(t.TransformPoint({1, 0, 0})) - o;
    Vec2 ez = toScreen(t.TransformPoint({0, 0, 1})) - o;
    return {o, ex, ez};
}

Bounds LocalRectBounds(const Transform& t, Rect r) {
    Bounds b{t.TransformPoint({r.x, 0, r.y}), {}};
    const Vec3 corners[3] = {{r.XMax(), 0, r.y}, {r.x, 0, r.YMax()}, {r.XMax(), 0, r.YMax()}};
    for (Vec3 c : corners) b.Encapsulate({t.TransformPoint(c), {}});
    return b;
}

// Screen box of world bounds, tested against the screen grown by a margin.
bool OnScreen(const Camera& cam, const Bounds& b, float w, float h) {
    const Vec2 a = cam.WorldToScreenPoint(b.Min()), c = cam.WorldToScreenPoint(b.Max());
    const float x0 = std::min(a.x, c.x), x1 = std::max(a.x, c.x), y0 = std::min(a.y, c.y), y1 = std::max(a.y, c.y);
    const float margin = 8;
    return !(x1 < -margin || x0 > w + margin || y1 < -margin || y0 > h + margin);
}

// The nearest cull group at or above the renderer's object, if any.
const CullGroup* GroupOf(const Renderer& r) {
    for (const Transform* t = &r.GetTransform(); t; t = t->Parent())
        if (const CullGroup* g = t->GetCullGroup()) return g;
    return nullptr;
}

struct SortKey {
    int order;
    float height;
    uint64_t sequence;
    Renderer* renderer;
    bool operator<(const SortKey& o) const {
        if (order != o.order) return order < o.order;
        if (height != o.height) return height < o.height;
        return sequence < o.sequence;
    }
};

} // namespace

// --- SpriteRenderer -----------------------------------------------------------

Bounds SpriteRenderer::GetBounds() const {
    if (!m_sprite) return {GetTransform().Position(), {}};
    return LocalRectBounds(GetTransform(), m_sprite->bounds);
}

void SpriteRenderer::Draw(DrawContext& ctx) const {
    if (m_sprite && m_sprite->draw) m_sprite->draw(ctx, m_color, m_phase);
}

// --- TextMesh -----------------------------------------------------------------

float TextMesh::DisplayedSize() const {
    const float scale = std::clamp(GetEngine().App().textScale, 0.5f, 3.0f);
    if (scale != m_fitScale) {
        m_fitScale = scale;
        m_heightScale = 0; // measured again too
        m_fitted = FitFontSize(m_text, m_characterSize * scale, m_bold, m_box, m_characterSize * 0.5f);
    }
    return m_fitted;
}

float TextMesh::DisplayedHeight() const {
    const float size = DisplayedSize();
    if (m_heightScale != m_fitScale) {
        m_heightScale = m_fitScale;
        m_height = LayoutText(m_text, size, m_bold, m_box.x).height;
    }
    return m_height;
}

Bounds TextMesh::GetBounds() const {
    const float size = DisplayedSize();
    const TextBlock block = LayoutText(m_text, size, m_bold, m_box.x);
    const float w = block.width, h = std::max(block.height, size);
    float x0 = m_align == HAlign::Left ? 0 : (m_align == HAlign::Right ? -w : -w / 2);
    const float lift = m_liftWithHeight * GetTransform().Position().y;
    const float y0 = m_vAlign == VAlign::Top ? -h : (m_vAlign == VAlign::Bottom ? 0 : -h / 2);
    return LocalRectBounds(GetTransform(), {x0, lift + y0, w, h});
}

void TextMesh::Draw(DrawContext& ctx) const {
    if (m_text.empty() || m_color.a <= 0) return;
    const float size = DisplayedSize();
    const Vec2 at{0, m_liftWithHeight * GetTransform().Position().y};
    // The outline fades at half the pace of the text, so that light text fading out stays
    // on a dark ring and readable on a light ground.
    const Color ring = m_outline.WithAlpha(m_outline.a * std::min(1.0f, 2 * m_color.a));
    ctx.Text(m_text, at, size, m_color, m_align, m_vAlign, m_bold, m_box, ring, size * 0.06f);
}

// --- ParticleEmitter ----------------------------------------------------------

void ParticleEmitter::Awake() { m_particles.reserve(static_cast<size_t>(m_capacity)); }

void ParticleEmitter::OnEnable() {
    // Stopped particles did not age: they take up their lives where they left them.
    if (m_stoppedAt) {
        const double stood = SteppedTo() - *m_stoppedAt;
        for (Particle& p : m_particles) p.born += stood;
        m_lastDeath += stood;
        m_stoppedAt.reset();
    }
}

void ParticleEmitter::OnDisable() { m_stoppedAt = SteppedTo(); }

double ParticleEmitter::Now() const { return m_stoppedAt ? *m_stoppedAt : GetEngine().GetTime().TimeSinceStart(); }

double ParticleEmitter::SteppedTo() const {
    const Time& time = GetEngine().GetTime();
    return GetGameObject().GetScene().LatePassWentPast(*this) ? time.TimeSinceStart() : time.FrameStartTime();
}

double ParticleEmitter::EmitTime() const { return m_stoppedAt ? *m_stoppedAt : SteppedTo(); }

void ParticleEmitter::Unwrap() {
    std::rotate(m_particles.begin(), m_particles.begin() + static_cast<std::ptrdiff_t>(m_oldest), m_particles.end());
    m_oldest = 0;
}

void ParticleEmitter::Add(const Particle& p) {
    if (m_capacity <= 0) return;
    const size_t capacity = static_cast<size_t>(m_capacity);
    m_deathsInOrder = m_deathsInOrder && (m_particles.empty() || p.born + p.lifetime >= m_lastDeath);
    m_lastDeath = p.born + p.lifetime;
    if (m_particles.size() >= capacity && !m_deathsInOrder) {
        // A dead particle may lie behind a living one: room first from all the dead.
        Unwrap();
        const double time = EmitTime();
        std::erase_if(m_particles, [time](const Particle& q) { return AgeAt(q, time) >= q.lifetime; });
        if (m_particles.empty()) m_deathsInOrder = true; // the new one alone is in order
    }
    if (m_particles.size() < capacity) {
        m_particles.push_back(p); // not full: the ring has not turned, the end is the newest
        return;
    }
    // Full: the oldest makes room, dead (then all its room is free) or alive (then all are,
    // and the oldest goes, as it would from a pool of the living).
    m_particles[m_oldest] = p;
    m_oldest = (m_oldest + 1) % m_particles.size();
}

int ParticleEmitter::AliveCount() const {
    const double now = Now();
    return static_cast<int>(
        std::count_if(m_particles.begin(), m_particles.end(), [now](const Particle& p) { return AgeAt(p, now) < p.lifetime; }));
}

std::vector<Vec3> ParticleEmitter::Positions() const {
    std::vector<Vec3> out;
    const double now = Now();
    const float frame = GetEngine().GetTime().DeltaTime();
    for (size_t i = 0; i < m_particles.size(); ++i) {
        const Particle& p = InOrder(i);
        if (const float age = AgeAt(p, now); age < p.lifetime) out.push_back(PositionAt(p, age, frame));
    }
    return out;
}

Vec3 ParticleEmitter::PositionAt(const Particle& p, float age, float frame) const {
    // Each frame adds gravity × frame to the velocity, then velocity × frame to the place:
    // after n frames of a steady length the fall is gravity × frame² × n(n + 1)/2.
    return p.origin + p.velocity * age + m_gravity * (0.5f * age * (age + frame));
}

void ParticleEmitter::Emit(int count) {
    Random& rng = GetEngine().GetRandom();
    Vec3 origin = GetTransform().Position();
    const double born = EmitTime();
    for (int i = 0; i < count; ++i) {
        Particle p;
        p.origin = origin;
        p.born = born;
        float yaw = rng.Range(-m_spread, m_spread) * 3.14159265f / 180.0f;
        float pitch = rng.Range(-m_spread, m_spread) * 3.14159265f / 180.0f;
        Vec3 d = m_direction;
        Vec3 side{d.z, 0, -d.x};
        Vec3 dir = d * std::cos(yaw) + side * std::sin(yaw) + Vec3{0, 1, 0} * std::sin(pitch);
        p.velocity = dir * rng.Range(m_speedMin, m_speedMax);
        p.lifetime = m_startLifetime * m_lifetimeMultiplier;
        p.size = m_size * rng.Range(0.8f, 1.2f);
        p.spin = rng.Range(-3.0f, 3.0f);
        Add(p);
    }
}

Bounds ParticleEmitter::GetBounds() const {
    Bounds b{GetTransform().Position(), {0.5f, 0.5f, 0.5f}};
    const double now = Now();
    const float frame = GetEngine().GetTime().DeltaTime();
    for (const auto& p : m_particles) {
        const float age = AgeAt(p, now);
        if (age < p.lifetime) b.Encapsulate({PositionAt(p, age, frame), {p.size, p.size, p.size}});
    }
    return b;
}

void ParticleEmitter::Draw(DrawContext& ctx) const {
    if (m_particles.empty()) return;
    // Particles live in world space: draw each relative to the emitter's frame origin.
    const Affine2D frame = ctx.Frame();
    const Vec3 origin = GetTransform().Position();
    const Affine2D world{frame.origin, frame.ex.Length() > 0 ? Vec2{frame.ex.Length(), 0} : Vec2{1, 0},
                         Vec2{0, -frame.ey.Length()}};
    const double now = Now();
    const float step = GetEngine().GetTime().DeltaTime();
    // How far a particle's picture reaches from its place, in pixels per unit of size, turned
    // any way: the farthest corner of the look's box (a circle of diameter 1 without one).
    float reach = 0.5f;
    if (m_look && m_look->draw) {
        const Rect& r = m_look->bounds;
        reach = std::hypot(std::max(std::abs(r.x), std::abs(r.XMax())), std::max(std::abs(r.y), std::abs(r.YMax())));
    }
    reach *= std::max(world.ex.Length(), world.ey.Length());
    const float screenW = ctx.List().Width(), screenH = ctx.List().Height();
    for (size_t i = 0; i < m_particles.size(); ++i) { // oldest first: the newest drawn on top
        const Particle& p = InOrder(i);
        const float age = AgeAt(p, now);
        if (age >= p.lifetime) continue; // its life is over
        const Vec3 at = PositionAt(p, age, step);
        // A deep floor's eggs fill the pipe up to the depot: most of them off screen, where
        // drawing them would cost every back end for nothing.
        const Vec2 place = world.Map({at.x - origin.x, at.z - origin.z});
        const float extent = reach * p.size + 2;
        if (place.x + extent < 0 || place.x - extent > screenW || place.y + extent < 0 || place.y - extent > screenH)
            continue;
        float t = p.lifetime > 0 ? age / p.lifetime : 1;
        float alpha = t < 0.7f ? 1.0f : 1.0f - (t - 0.7f) / 0.3f;
        Color c = m_color.WithAlpha(m_color.a * alpha);
        ctx.SetFrame(world);
        ctx.Push(Affine2D::Translate({at.x - origin.x, at.z - origin.z}));
        ctx.Push(Affine2D::Rotate(p.spin * age));
        ctx.Push(Affine2D::Scale({p.size, p.size}));
        if (m_look && m_look->draw)
            m_look->draw(ctx, c, t);
        else
            ctx.Circle({0, 0}, 0.5f, c);
    }
    ctx.SetFrame(frame);
}

// --- the world pass -----------------------------------------------------------

void DrawWorld(Scene& scene, DrawList& list, double time) {
    Camera* cam = Camera::Main();
    const float w = list.Width(), h = list.Height();
    if (!cam) return;
    list.Rect({w / 2, h / 2}, {w, h}, cam->BackgroundColor());
    static std::vector<SortKey> keys; // reused frame to frame
    keys.clear();
    static uint64_t frame = 0; // numbers the passes, for the cull groups' once-a-frame test
    ++frame;
    for (Renderer* r : scene.Renderers()) {
        if (!r->IsActiveAndEnabled()) continue;
        // A whole floor off screen costs one test, not one per chicken.
        if (const CullGroup* g = r->DrawsAwayFromItsObject() ? nullptr : GroupOf(*r)) {
            if (g->m_checkedFrame != frame) {
                g->m_checkedFrame = frame;
                g->m_onScreen = OnScreen(*cam, LocalRectBounds(g->GetTransform(), g->m_bounds), w, h);
            }
            if (!g->m_onScreen) continue;
        }
        if (!OnScreen(*cam, r->GetBounds(), w, h)) continue;
        keys.push_back({r->SortingOrder(), r->GetTransform().Position().y, r->Sequence(), r});
    }
    std::sort(keys.begin(), keys.end());
    DrawContext ctx(list, time);
    for (const SortKey& k : keys) {
        ctx.SetTint(Color::White());
        ctx.SetFrame(ObjectFrame(k.renderer->GetTransform(), *cam, w, h));
        k.renderer->Draw(ctx);
    }
}

} // namespace engine
