/*
 * Folds awake, enabled, destroyed and hierarchy state into one running flag, and calls OnEnable or
 * OnDisable only when it flips.
 */
#include "engine/scene/Component.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

Scene& Component::GetScene() const { return m_gameObject->GetScene(); }

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    RefreshRunning();
}

void Component::RefreshRunning() {
    const bool should = m_awake && m_enabled && !m_destroyed && m_gameObject->ActiveInHierarchy();
    if (should == m_running) return;
    // Set before the callbacks, so a nested refresh compares against the new state.
    m_running = should;
    if (should) {
        OnEnable();
        // OnEnable may have disabled the component again, hence the second look at m_running.
        if (!m_started && m_running) m_gameObject->GetScene().QueueStart(*this);
    } else {
        OnDisable();
    }
}

} // namespace engine
