// Frame time: scaled and unscaled deltas, totals, the time scale and the fixed step.
// Inside a fixed step DeltaTime() is the fixed step length.
#pragma once

#include <cstdint>

namespace engine {

class Time {
public:
    static constexpr float kFixedDeltaTime = 0.02f;
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f; // a stall does not become a jump

    float DeltaTime() const { return m_inFixedStep ? kFixedDeltaTime : m_deltaTime; }
    float UnscaledDeltaTime() const { return m_unscaledDeltaTime; }
    float FixedDeltaTime() const { return kFixedDeltaTime; }
    double TimeSinceStart() const { return m_time; }
    // Scaled time when this frame began (TimeSinceStart less this frame's scaled delta).
    double FrameStartTime() const { return m_frameStartTime; }
    double UnscaledTimeSinceStart() const { return m_unscaledTime; }
    float TimeScale() const { return m_timeScale; }
    void SetTimeScale(float scale) { m_timeScale = scale < 0 ? 0 : scale; }
    uint64_t FrameCount() const { return m_frameCount; }
    int TargetFrameRate() const { return m_targetFrameRate; }
    void SetTargetFrameRate(int fps) { m_targetFrameRate = fps; }
    bool InFixedStep() const { return m_inFixedStep; }

    // Called by the engine at the start of each frame.
    void BeginFrame(float realDelta);
    void SetInFixedStep(bool inStep) { m_inFixedStep = inStep; }

private:
    float m_deltaTime = 0;
    float m_unscaledDeltaTime = 0;
    double m_time = 0;
    double m_frameStartTime = 0;
    double m_unscaledTime = 0;
    float m_timeScale = 1;
    uint64_t m_frameCount = 0;
    int m_targetFrameRate = -1;
    bool m_inFixedStep = false;
};

} // namespace engine
