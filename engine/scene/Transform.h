// Position, rotation and scale of a scene object, its parent and its ordered children.
// World values are derived from the chain of parents and cached until a local value
// of the object or of an ancestor changes.
#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/scene/Object.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class CullGroup;
class GameObject;

class Transform final : public Object {
public:
    explicit Transform(GameObject& owner) : m_gameObject(&owner) {}
    Transform(const Transform&) = delete;

    GameObject& GetGameObject() const { return *m_gameObject; }

    Vec3 LocalPosition() const { return m_localPosition; }
    void SetLocalPosition(Vec3 p) {
        m_localPosition = p;
        Moved();
    }
    Quaternion LocalRotation() const { return m_localRotation; }
    void SetLocalRotation(Quaternion q) {
        m_localRotation = q;
        MarkDirty();
    }
    Vec3 LocalScale() const { return m_localScale; }
    void SetLocalScale(Vec3 s) {
        m_localScale = s;
        MarkDirty();
    }

    Vec3 Position() const {
        Refresh();
        return m_worldPosition;
    }
    void SetPosition(Vec3 world) {
        if (!m_parent || (!m_parent->m_dirty && m_parent->m_worldPlain)) {
            // What InverseTransformPoint gives under a plain parent: the point only shifts.
            m_localPosition = m_parent ? world - m_parent->m_worldPosition : world;
            Moved();
        } else {
            SetPositionUnderFrame(world);
        }
    }
    Quaternion Rotation() const;
    void SetRotation(Quaternion world);
    Vec3 LossyScale() const;
    // Turns the object by Euler angles (degrees) about its own axes.
    void Rotate(Vec3 eulerDegrees);

    Vec3 TransformPoint(Vec3 local) const;
    // TransformPoint of each of `count` points (in place if the same array), with one look at the parents.
    void TransformPoints(const Vec3* local, Vec3* world, size_t count) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Vec3 Right() const { return Rotation() * Vec3{1, 0, 0}; }
    Vec3 Up() const { return Rotation() * Vec3{0, 1, 0}; }
    Vec3 Forward() const { return Rotation() * Vec3{0, 0, 1}; }

    Transform* Parent() const { return m_parent; }
    // Re-parents; the world position is kept when worldPositionStays, the local one otherwise.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(m_children.size()); }
    Transform& GetChild(int index) const { return *m_children[static_cast<size_t>(index)]; }
    const std::vector<Transform*>& Children() const { return m_children; }
    // Moves on whenever a child is added, removed or reordered: a cheap "did they change".
    uint32_t ChildrenVersion() const { return m_childrenVersion; }
    // Moves on whenever a child is shown or hidden (its own active flag changes).
    uint32_t ChildrenShownVersion() const { return m_childrenShownVersion; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    bool IsChildOf(const Transform& ancestor) const;
    // The first descendant (depth-first) with this name, or null.
    Transform* Find(std::string_view name) const;
    // The cull group on this object, if it has a running one (see CullGroup).
    const CullGroup* GetCullGroup() const { return m_cullGroup; }
    void SetCullGroup(const CullGroup* group) { m_cullGroup = group; }

private:
    friend class Scene;
    friend class GameObject;
    std::vector<Transform*>& SiblingList() const;
    void SiblingsChanged() {
        if (m_parent) ++m_parent->m_childrenVersion;
    }
    // A dirty transform's descendants are dirty too, so marking stops at a dirty one, and
    // it walks the children only when one may have been read since (a moving chicken's
    // hidden children are not: they would be visited every frame for nothing).
    void MarkDirty() {
        if (m_dirty) return;
        m_dirty = true;
        MarkChildrenDirty();
    }
    void MarkChildrenDirty() {
        if (!m_childRefreshed) return;
        m_childRefreshed = false;
        for (Transform* c : m_children) c->MarkDirty();
    }
    // After a new local position. A clean transform under a clean, plain parent (or none)
    // takes its new world position at once, by the sum a recomputation would do (its
    // rotation and scale stay as they were), and stays clean: a walking chicken is moved
    // and then read every frame. Otherwise it is marked dirty.
    void Moved() {
        if (!m_dirty && (!m_parent || (!m_parent->m_dirty && m_parent->m_worldPlain))) {
            m_worldPosition = m_parent ? m_parent->m_worldPosition + m_localPosition : m_localPosition;
            MarkChildrenDirty();
        } else {
            MarkDirty();
        }
    }
    void SetPositionUnderFrame(Vec3 world);
    void Refresh() const {
        if (m_dirty) Recompute();
    }
    void Recompute() const;
    Vec3 ToWorld(Vec3 local) const; // once refreshed

    GameObject* m_gameObject;
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    uint32_t m_childrenVersion = 0;
    uint32_t m_childrenShownVersion = 0;
    Vec3 m_localPosition;
    Quaternion m_localRotation;
    Vec3 m_localScale{1, 1, 1};
    mutable bool m_dirty = true;
    mutable bool m_childRefreshed = false; // a child became clean since the last marking
    mutable Vec3 m_worldPosition;
    mutable Quaternion m_worldRotation;
    mutable Vec3 m_worldScale{1, 1, 1};
    mutable bool m_worldPlain = true; // unturned and unscaled in the world: points only shift
    const CullGroup* m_cullGroup = nullptr;
};

} // namespace engine
