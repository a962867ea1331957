// One-shot, repeating and next-frame calls, and timed routines. Work runs in the
// frame's "routines and timers" phase, in the order it was scheduled. Time is
// counted from the frame after the call that scheduled it. Every item returns a
// Subscription; disposing it cancels the item. Items tied to a component also end
// when the component is destroyed (timers) or its object is deactivated (routines).
#pragma once

#include "engine/loop/Routine.h"
#include "engine/reactive/Subscription.h"
#include "engine/scene/Component.h"

#include <functional>
#include <memory>
#include <vector>

namespace engine {

enum class TimeKind { Scaled, Real };

class Scheduler final : public SubscriptionSource {
public:
    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    ~Scheduler();

    [[nodiscard]] Subscription After(float seconds, std::function<void()> fn, TimeKind kind = TimeKind::Scaled,
                                     Component* owner = nullptr);
    // First call after firstDelay seconds (the period when negative), then every period.
    [[nodiscard]] Subscription Every(float period, std::function<void()> fn, TimeKind kind = TimeKind::Scaled,
                                     float firstDelay = -1, Component* owner = nullptr);
    [[nodiscard]] Subscription NextFrame(std::function<void()> fn, Component* owner = nullptr);
    // Runs the routine now up to its first wait; it then belongs to the scheduler.
    Subscription Start(Routine routine, Component* owner = nullptr);

    void Tick(float scaledDelta, float realDelta);
    // Called by the engine when a frame ends: work scheduled after this belongs to the next frame.
    void EndFrame() { m_tickedThisFrame = false; }
    size_t PendingCount() const;
    void Unsubscribe(SubscriptionSlot* slot) override;

private:
    struct Item : SubscriptionSlot {
        enum class Kind { Once, Repeat, Frame, Routine } kind;
        TimeKind time = TimeKind::Scaled;
        float remaining = 0;
        float period = 0;
        uint64_t createdTick = 0;
        std::function<void()> fn;
        Routine::Handle routine;
        Ref<Component> owner;
        uint32_t ownerDeactivations = 0; // the owner's object, when the routine started
        bool hasOwner = false;
        ~Item() {
            if (routine) routine.destroy();
        }
    };
    Subscription Add(std::unique_ptr<Item> item);
    bool OwnerGone(const Item& item, bool routine) const;
    // Resumes a routine; false once it has finished.
    static bool Resume(Item& item);

    std::vector<std::unique_ptr<Item>> m_items;
    uint64_t m_tick = 0;
    int m_ticking = 0;
    bool m_tickedThisFrame = false;
    size_t m_dead = 0;
};

} // namespace engine
