// Particles emitted on demand from the emitter's position, simulated on scaled time
// in world space and drawn as small pictures that fade out. The pool has a fixed
// capacity, so emitting never allocates once the emitter is awake.
//
// Particles are only drawn, so nothing steps them frame by frame: each keeps where, how
// fast and when it left, and its age and place are worked out when they are read (drawn,
// counted, bounded), as an after-update step in the emitter's place would have left them:
// a particle emitted in a frame before that place has lived the frame, one emitted after
// it (or between frames) starts the next. While the emitter is not running its particles
// stand still and do not age.
#pragma once

#include "engine/render/Renderer.h"

#include <optional>
#include <vector>

namespace engine {

class ParticleEmitter : public Behaviour<ParticleEmitter, Renderer> {
public:
    struct Particle {
        Vec3 origin, velocity; // where and how fast it left
        double born = 0;       // the scaled time its age counts from
        float lifetime = 1, size = 0.3f, spin = 0;
    };

    void Emit(int count);
    int AliveCount() const;
    // The living particles' world positions now, oldest first (for tests and tools).
    std::vector<Vec3> Positions() const;
    // The world position of a particle at an age, as the frame-by-frame step (velocity,
    // then position, each frame) reaches it at a steady frame of `frame` seconds.
    Vec3 PositionAt(const Particle& p, float age, float frame) const;

    float StartLifetime() const { return m_startLifetime; }
    void SetStartLifetime(float s) { m_startLifetime = s; }
    float StartLifetimeMultiplier() const { return m_lifetimeMultiplier; }
    void SetStartLifetimeMultiplier(float m) { m_lifetimeMultiplier = m; }
    void SetStartSpeed(float min, float max) {
        m_speedMin = min;
        m_speedMax = max;
    }
    void SetStartSize(float s) { m_size = s; }
    // Emission direction (world) and cone half-angle in degrees.
    void SetDirection(Vec3 dir, float spreadDegrees) {
        m_direction = dir;
        m_spread = spreadDegrees;
    }
    void SetGravity(Vec3 g) { m_gravity = g; }
    void SetCapacity(int n) {
        Unwrap();
        m_capacity = n;
    }
    void SetLook(const VectorSprite* look) { m_look = look; }
    Color GetColor() const { return m_color; }
    void SetColor(Color c) { m_color = c; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    bool DrawsAwayFromItsObject() const override { return true; }
    Bounds GetBounds() const override;
    void Draw(DrawContext& ctx) const override;

private:
    // The scaled time the particles have lived to: now, or when it stopped running.
    double Now() const;
    // The scaled time its step would have carried the particles to by now: this frame's
    // end once the after-update steps went past its place, else the frame's start.
    double SteppedTo() const;
    // The time a particle emitted now is born at: SteppedTo, or when the emitter stopped
    // running (its particles stand still until it runs again).
    double EmitTime() const;
    static float AgeAt(const Particle& p, double time) { return static_cast<float>(time - p.born); }
    // Stores a new particle where a per-frame step would have had it: at the end, after the
    // oldest made room if the pool is full of particles alive when this frame began.
    void Add(const Particle& p);
    // The i-th particle in the order emitted (0: the oldest).
    const Particle& InOrder(size_t i) const { return m_particles[(m_oldest + i) % m_particles.size()]; }
    // Puts the oldest first in the storage again.
    void Unwrap();

    // A ring in the order emitted, from m_oldest on: a full pool takes a new particle in the
    // place of its oldest without moving the others. It may hold dead particles until their
    // room is needed; reads pass over them.
    std::vector<Particle> m_particles;
    size_t m_oldest = 0;               // 0 until the ring is full
    std::optional<double> m_stoppedAt; // SteppedTo when it stopped running, while it is stopped
    // Each particle's life ends no earlier than the one's before (the usual case: one
    // lifetime for all): the oldest is then the first to die, and the room it leaves the
    // first to take.
    bool m_deathsInOrder = true;
    double m_lastDeath = 0; // when the newest particle's life ends
    int m_capacity = 64;
    float m_startLifetime = 1;
    float m_lifetimeMultiplier = 1;
    float m_speedMin = 1, m_speedMax = 2;
    float m_size = 0.3f;
    float m_spread = 30;
    Vec3 m_direction{0, 0, 1};
    Vec3 m_gravity{0, 0, 0};
    Color m_color = Color::White();
    const VectorSprite* m_look = nullptr;
};

} // namespace engine
