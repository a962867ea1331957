// Particles emitted on demand from the emitter's position, simulated on scaled time
// in world space and drawn as small pictures that fade out. The pool has a fixed
// capacity, so emitting never allocates once the emitter is awake.
#pragma once

#include "engine/render/Renderer.h"

#include <vector>

namespace engine {

class ParticleEmitter : public Behaviour<ParticleEmitter, Renderer> {
public:
    struct Particle {
        Vec3 position, velocity;
        float age = 0, lifetime = 1, size = 0.3f, spin = 0;
    };

    void Emit(int count);
    int AliveCount() const { return static_cast<int>(m_particles.size()); }
    const std::vector<Particle>& Particles() const { return m_particles; }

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
    void SetCapacity(int n) { m_capacity = n; }
    void SetLook(const VectorSprite* look) { m_look = look; }
    Color GetColor() const { return m_color; }
    void SetColor(Color c) { m_color = c; }

    void Awake() override;
    void LateUpdate() override;
    bool DrawsAwayFromItsObject() const override { return true; }
    Bounds GetBounds() const override;
    void Draw(DrawContext& ctx) const override;

private:
    std::vector<Particle> m_particles;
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
