/*
 * Keeps a tree of transforms whose world values are cached and worked out again only when a stale
 * one is read. Refresh leads to Recompute, which refreshes the parent first, so a stale chain is
 * cleaned from the top down. The conversions between local and world points then use the cached
 * values, with shortcuts where nothing turns or scales. Re-parenting and reordering edit the
 * sibling list that holds this transform, which belongs to the parent or, for a root, to the
 * scene.
 */
#include "engine/scene/Transform.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <algorithm>

namespace engine {

namespace {
// Most transforms (floors, pens, canvases) neither turn nor scale: skip the arithmetic for them.
bool Unturned(const Quaternion& q) { return q.x == 0 && q.y == 0 && q.z == 0; }
bool Unscaled(Vec3 s) { return s.x == 1 && s.y == 1 && s.z == 1; }
} // namespace

// Scale is applied before rotation, and InverseTransformPoint undoes them in the opposite order.
// An unturned parent at x = 10 with scale 2 puts a child with local x = 3 at 10 + 2 * 3 = 16.
void Transform::Recompute() const {
    if (m_parent) {
        m_parent->Refresh();
        const Quaternion& pr = m_parent->m_worldRotation;
        if (m_parent->m_worldPlain) { // what the general case does for an unturned, unscaled parent
            m_worldPosition = m_parent->m_worldPosition + m_localPosition;
            m_worldRotation = m_localRotation;
        } else {
            Vec3 scaled = Unscaled(m_parent->m_worldScale) ? m_localPosition
                                                           : Vec3::Scale(m_parent->m_worldScale, m_localPosition);
            m_worldPosition = m_parent->m_worldPosition + (Unturned(pr) ? scaled : pr * scaled);
            m_worldRotation = Unturned(pr) ? m_localRotation : pr * m_localRotation;
        }
        m_worldScale = Vec3::Scale(m_parent->m_worldScale, m_localScale);
    } else {
        m_worldPosition = m_localPosition;
        m_worldRotation = m_localRotation;
        m_worldScale = m_localScale;
    }
    m_worldPlain = Unturned(m_worldRotation) && Unscaled(m_worldScale);
    m_dirty = false;
    // Tells the parent that a clean child now hangs below it. Without this flag MarkChildrenDirty
    // would skip the children, and the values cached here would go stale when the parent moves.
    if (m_parent) m_parent->m_childRefreshed = true;
}

// SetPosition comes here only when there is a parent, so m_parent is used without a check.
void Transform::SetPositionUnderFrame(Vec3 world) {
    m_localPosition = m_parent->InverseTransformPoint(world);
    MarkDirty();
}

Quaternion Transform::Rotation() const {
    Refresh();
    return m_worldRotation;
}

void Transform::SetRotation(Quaternion world) {
    if (!m_parent) {
        m_localRotation = world;
    } else {
        const Quaternion parent = m_parent->Rotation();
        // The world rotation is parent * local, so the local one is the parent's inverse times the
        // world one.
        m_localRotation = Unturned(parent) ? world : parent.Inverse() * world;
    }
    MarkDirty();
}

Vec3 Transform::LossyScale() const {
    Refresh();
    return m_worldScale;
}

void Transform::Rotate(Vec3 eulerDegrees) {
    // Multiplying on the right turns about the object's own axes; on the left it would turn about
    // the parent's.
    m_localRotation = m_localRotation * Quaternion::Euler(eulerDegrees);
    MarkDirty();
}

Vec3 Transform::ToWorld(Vec3 local) const {
    if (m_worldPlain) return m_worldPosition + local;
    Vec3 scaled = Unscaled(m_worldScale) ? local : Vec3::Scale(m_worldScale, local);
    return m_worldPosition + (Unturned(m_worldRotation) ? scaled : m_worldRotation * scaled);
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    Refresh();
    return ToWorld(local);
}

void Transform::TransformPoints(const Vec3* local, Vec3* world, size_t count) const {
    Refresh();
    for (size_t i = 0; i < count; ++i) world[i] = ToWorld(local[i]);
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Refresh();
    Vec3 d = world - m_worldPosition;
    if (m_worldPlain) return d;
    Vec3 r = Unturned(m_worldRotation) ? d : m_worldRotation.Inverse() * d;
    if (Unscaled(m_worldScale)) return r;
    // An axis with zero scale cannot be inverted, so it gives 0 instead of dividing by zero.
    auto safe = [](float v, float s) { return s != 0 ? v / s : 0.0f; };
    return {safe(r.x, m_worldScale.x), safe(r.y, m_worldScale.y), safe(r.z, m_worldScale.z)};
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
    // The world values above and this list must be taken while m_parent is still the old parent,
    // since SiblingList chooses by it. SiblingsChanged runs once for each parent for the same
    // reason.
    auto& oldList = SiblingList();
    oldList.erase(std::find(oldList.begin(), oldList.end(), this));
    SiblingsChanged();
    m_parent = parent;
    SiblingList().push_back(this);
    SiblingsChanged();
    MarkDirty();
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
    // Clamped after the removal: among three siblings, index 5 becomes 2, the last place.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, const_cast<Transform*>(this));
    SiblingsChanged();
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == &ancestor) return true;
    return false;
}

Transform* Transform::Find(std::string_view name) const {
    for (Transform* child : m_children) {
        // A child is tested before its descendants, and its whole branch before the next sibling.
        if (child->GetGameObject().Name() == name) return child;
        if (Transform* t = child->Find(name)) return t;
    }
    return nullptr;
}

} // namespace engine
