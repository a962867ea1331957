// A scene object: a name, a tag, an active flag, a transform and its components.
// Objects are created and owned by their Scene; hold them through Ref<GameObject>.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

class Scene;

class GameObject final : public Object {
public:
    GameObject(Scene& scene, std::string name, bool isTemplate);
    GameObject(const GameObject&) = delete;
    ~GameObject() override;

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& Tag() const { return m_tag; }
    void SetTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }

    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const { return m_activeInHierarchy; }
    // Shows or hides the object; components start or stop running accordingly.
    void SetActive(bool active);
    bool IsTemplate() const { return m_isTemplate; }
    bool IsPendingDestroy() const { return m_pendingDestroy; }

    Transform& GetTransform() { return m_transform; }
    const Transform& GetTransform() const { return m_transform; }
    Scene& GetScene() const { return *m_scene; }

    // Adds a component; it wakes at once when the object is active in a running scene.
    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }

private:
    friend class Scene;
    friend class Transform;
    friend class Component;
    friend class Scheduler; // ends routines whose owner was deactivated
    Component& Attach(std::unique_ptr<Component> component, uint32_t steps);
    void RefreshHierarchy(bool parentActive);
    bool MarkHierarchy(bool parentActive);
    void RunMarkedSteps();

    Scene* m_scene;
    std::string m_name;
    std::string m_tag = "Untagged";
    bool m_activeSelf = true;
    bool m_activeInHierarchy = false; // true once the object is in a running scene and active
    bool m_isTemplate;
    bool m_pendingDestroy = false;
    bool m_stepsPending = false; // its active state changed; its components' steps are due
    uint32_t m_deactivations = 0; // times it left the active hierarchy
    size_t m_sceneIndex = 0;
    Transform m_transform;
    std::vector<std::unique_ptr<Component>> m_components;
};

template <class T, class... Args>
T& GameObject::AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    Attach(std::move(component), StepsOf<T>());
    return ref;
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : m_components) {
        if (c->m_destroyed) continue;
        // A final type has no subtypes: its exact type decides, without the cast's walk
        // through the class tree (rectangles look up their parents' every frame).
        if constexpr (std::is_final_v<T>) {
            const auto& component = *c; // typeid of a plain reference: no call inside it (clang warns)
            if (typeid(component) == typeid(T)) return static_cast<T*>(c.get());
        } else if (auto* t = dynamic_cast<T*>(c.get())) {
            return t;
        }
    }
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !m_activeInHierarchy && !m_isTemplate) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : m_transform.Children())
        if (T* t = child->GetGameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &m_transform; t; t = t->Parent())
        if (T* c = t->GetGameObject().GetComponent<T>()) return c;
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !m_activeInHierarchy && !m_isTemplate) return;
    for (const auto& c : m_components)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->m_destroyed) out.push_back(t);
    for (Transform* child : m_transform.Children())
        child->GetGameObject().GetComponentsInChildren<T>(out, includeInactive);
}

// Inline: nearly every step reads its transform.
inline Transform& Component::GetTransform() const { return m_gameObject->GetTransform(); }

template <class T>
T* Component::GetComponent() const {
    return m_gameObject->GetComponent<T>();
}

} // namespace engine
