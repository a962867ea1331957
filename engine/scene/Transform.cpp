#include "engine/scene/Transform.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <algorithm>

namespace engine {

Vec3 Transform::Position() const {
    return m_parent ? m_parent->TransformPoint(m_localPosition) : m_localPosition;
}

void Transform::SetPosition(Vec3 world) {
    m_localPosition = m_parent ? m_parent->InverseTransformPoint(world) : world;
}

Quaternion Transform::Rotation() const {
    return m_parent ? m_parent->Rotation() * m_localRotation : m_localRotation;
}

void Transform::SetRotation(Quaternion world) {
    m_localRotation = m_parent ? m_parent->Rotation().Inverse() * world : world;
}

Vec3 Transform::LossyScale() const {
    return m_parent ? Vec3::Scale(m_parent->LossyScale(), m_localScale) : m_localScale;
}

void Transform::Rotate(Vec3 eulerDegrees) { m_localRotation = m_localRotation * Quaternion::Euler(eulerDegrees); }

Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 p = m_localPosition + m_localRotation * Vec3::Scale(m_localScale, local);
    return m_parent ? m_parent->TransformPoint(p) : p;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 p = m_parent ? m_parent->InverseTransformPoint(world) : world;
    Vec3 r = m_localRotation.Inverse() * (p - m_localPosition);
    auto safe = [](float v, float s) { return s != 0 ? v / s : 0.0f; };
    return {safe(r.x, m_localScale.x), safe(r.y, m_localScale.y), safe(r.z, m_localScale.z)};
}

std::vector<Transform*>& Transform::SiblingList() const {
    if (m_parent) return m_parent->m_children;
    Scene& scene = m_gameObject->GetScene();
    return m_gameObject->IsTemplate() ? scene.m_templateRoots : scene.m_roots;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_parent) return;
    if (parent && (parent == this || parent->IsChildOf(*this))) return; // no cycles
    Vec3 world = Position();
    Quaternion worldRotation = Rotation();
    auto& oldList = SiblingList();
    oldList.erase(std::find(oldList.begin(), oldList.end(), this));
    m_parent = parent;
    SiblingList().push_back(this);
    if (worldPositionStays) {
        SetPosition(world);
        SetRotation(worldRotation);
    }
    bool parentActive = !parent || parent->GetGameObject().ActiveInHierarchy();
    if (m_gameObject->GetScene().Loaded() && !m_gameObject->IsTemplate()) m_gameObject->RefreshHierarchy(parentActive);
}

int Transform::SiblingIndex() const {
    auto& list = SiblingList();
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto& list = SiblingList();
    list.erase(std::find(list.begin(), list.end(), this));
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, const_cast<Transform*>(this));
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == &ancestor) return true;
    return false;
}

Transform* Transform::Find(std::string_view name) const {
    for (Transform* child : m_children) {
        if (child->GetGameObject().Name() == name) return child;
        if (Transform* t = child->Find(name)) return t;
    }
    return nullptr;
}

} // namespace engine
