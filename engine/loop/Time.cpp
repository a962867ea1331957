/*
 * Advances both clocks from one clamped real delta.
 */
#include "engine/loop/Time.h"

#include <algorithm>

namespace engine {

void Time::BeginFrame(float realDelta) {
    // A 2 s stall counts as 1/3 s in the unscaled total too.
    realDelta = std::clamp(realDelta, 0.0f, kMaximumDeltaTime);
    m_unscaledDeltaTime = realDelta;
    m_deltaTime = realDelta * m_timeScale;
    m_frameStartTime = m_time;
    m_time += m_deltaTime;
    m_unscaledTime += realDelta;
    ++m_frameCount;
}

} // namespace engine
