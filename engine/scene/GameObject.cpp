#include "engine/scene/GameObject.h"

#include "engine/scene/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name, bool isTemplate)
    : m_scene(&scene), m_name(std::move(name)), m_isTemplate(isTemplate), m_transform(*this) {}

GameObject::~GameObject() = default;

Component& GameObject::Attach(std::unique_ptr<Component> component, uint32_t steps) {
    Component& c = *component;
    c.m_gameObject = this;
    c.m_engine = &m_scene->GetEngine();
    c.m_steps = steps;
    c.m_sequence = m_scene->m_nextSequence++;
    m_components.push_back(std::move(component));
    if (!m_isTemplate && m_scene->Loaded() && m_activeInHierarchy) {
        m_scene->Register(c);
        c.m_awake = true;
        c.Awake();
        c.RefreshRunning();
    }
    return c;
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    if (Transform* parent = m_transform.Parent()) ++parent->m_childrenShownVersion;
    if (m_isTemplate || !m_scene->Loaded()) return;
    Transform* parent = m_transform.Parent();
    RefreshHierarchy(!parent || parent->GetGameObject().ActiveInHierarchy());
}

void GameObject::RefreshHierarchy(bool parentActive) {
    // First the whole subtree takes its new state, then its components run their steps
    // in hierarchy order: a component waking up already sees its children active.
    if (!MarkHierarchy(parentActive)) return;
    RunMarkedSteps();
}

bool GameObject::MarkHierarchy(bool parentActive) {
    if (m_isTemplate) return false; // a template kept under a live parent stays dormant
    const bool now = parentActive && m_activeSelf;
    if (now == m_activeInHierarchy) return false; // nothing below changes either
    m_activeInHierarchy = now;
    m_stepsPending = true;
    if (!now) ++m_deactivations;
    for (Transform* child : m_transform.m_children) child->GetGameObject().MarkHierarchy(now);
    return true;
}

void GameObject::RunMarkedSteps() {
    if (!m_stepsPending) return;
    m_stepsPending = false;
    const bool now = m_activeInHierarchy;
    // Indexes, not iterators: a step may add components or children meanwhile.
    for (size_t i = 0; i < m_components.size(); ++i) {
        Component& c = *m_components[i];
        if (c.m_destroyed) continue;
        if (now && !c.m_awake) {
            m_scene->Register(c);
            c.m_awake = true;
            c.Awake();
        }
        c.RefreshRunning();
    }
    auto& children = m_transform.m_children;
    for (size_t i = 0; i < children.size(); ++i) children[i]->GetGameObject().RunMarkedSteps();
}

} // namespace engine
