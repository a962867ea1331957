/*
 * Keeps timers, next-frame callbacks and coroutines in one list and advances them once per Tick.
 * Add stamps each item with the tick it must sit out, and Tick then counts its time down and runs
 * it when due. Unsubscribe only marks an item dead while a tick is running; the list is swept when
 * the outermost tick ends, so a callback may cancel or schedule anything, itself included.
 */
#include "engine/loop/Scheduler.h"

#include "engine/scene/GameObject.h"

namespace engine {

Scheduler::~Scheduler() {
    for (auto& item : m_items) Orphan(item.get());
}

Subscription Scheduler::Add(std::unique_ptr<Item> item) {
    // Work scheduled in a frame before its tick (or between frames, which belong to the
    // frame that follows) waits for that tick to go by before it counts time; work
    // scheduled by the tick or after it in the same frame counts from the next tick.
    item->createdTick = (m_ticking > 0 || m_tickedThisFrame) ? m_tick : m_tick + 1;
    SubscriptionSlot* raw = item.get();
    // The vector may reallocate as it grows, but the item stays at its heap address, so the raw
    // pointer remains valid.
    m_items.push_back(std::move(item));
    return Attach(this, raw);
}

// A delay is checked only in ticks: After(0.05) called before a tick, with 0.02 s frames, sits out
// that tick and fires on the third one after it. A delay of zero also waits for its first counted
// tick.
Subscription Scheduler::After(float seconds, std::function<void()> fn, TimeKind kind, Component* owner) {
    auto item = std::make_unique<Item>();
    item->kind = Item::Kind::Once;
    item->time = kind;
    item->remaining = seconds;
    item->fn = std::move(fn);
    item->owner = owner;
    // Kept apart from the reference, which reads as null both for work without an owner and for
    // work whose owner is gone.
    item->hasOwner = owner != nullptr;
    return Add(std::move(item));
}

Subscription Scheduler::Every(float period, std::function<void()> fn, TimeKind kind, float firstDelay,
                              Component* owner) {
    auto item = std::make_unique<Item>();
    item->kind = Item::Kind::Repeat;
    item->time = kind;
    item->period = period;
    // A negative first delay means one full period; zero fires on the first counted tick.
    item->remaining = firstDelay < 0 ? period : firstDelay;
    item->fn = std::move(fn);
    item->owner = owner;
    item->hasOwner = owner != nullptr;
    return Add(std::move(item));
}

Subscription Scheduler::NextFrame(std::function<void()> fn, Component* owner) {
    auto item = std::make_unique<Item>();
    item->kind = Item::Kind::Frame;
    item->fn = std::move(fn);
    item->owner = owner;
    item->hasOwner = owner != nullptr;
    return Add(std::move(item));
}

Subscription Scheduler::Start(Routine routine, Component* owner) {
    auto item = std::make_unique<Item>();
    item->kind = Item::Kind::Routine;
    item->routine = routine.Release();
    item->owner = owner;
    item->hasOwner = owner != nullptr;
    // Recorded before the first Resume, so a body that deactivates its own owner before its first
    // wait is ended by the next tick.
    if (owner) item->ownerDeactivations = owner->GetGameObject().m_deactivations;
    if (!item->routine) return {};
    if (!Resume(*item)) return {}; // finished before its first wait
    return Add(std::move(item));
}

// Runs the body to its next wait, which fills in the promise's wait kind and time. False means the
// body has finished; resuming it again would be undefined, so the caller must drop the item.
bool Scheduler::Resume(Item& item) {
    auto& p = item.routine.promise();
    p.wait = Routine::WaitKind::None;
    item.routine.resume();
    if (item.routine.done()) return false;
    return true;
}

bool Scheduler::OwnerGone(const Item& item, bool routine) const {
    if (!item.hasOwner) return false;
    Component* c = item.owner.Get();
    if (!c) return true;
    // A routine ends when its owner's object is deactivated, even if it was shown again since.
    const GameObject& go = c->GetGameObject();
    // Timers outlive a deactivation and end only with their owner. For routines the count catches
    // an object hidden and shown again between two ticks, which looks active by then.
    return routine && (!go.ActiveInHierarchy() || go.m_deactivations != item.ownerDeactivations);
}

void Scheduler::Tick(float scaledDelta, float realDelta) {
    ++m_tick;
    ++m_ticking;
    // Items added by callbacks land beyond this count and are first looked at in the next tick.
    const size_t n = m_items.size();
    for (size_t i = 0; i < n; ++i) {
        Item* item = m_items[i].get(); // stable: items are never moved while ticking
        if (!item->alive) continue;
        const bool isRoutine = item->kind == Item::Kind::Routine;
        // Checked before the stamp and before any callback, so work whose owner is gone is removed
        // without running.
        if (OwnerGone(*item, isRoutine)) {
            Unsubscribe(item);
            continue;
        }
        if (item->createdTick == m_tick) continue; // scheduled this frame
        if (isRoutine) {
            auto& p = item->routine.promise();
            bool due = false;
            switch (p.wait) {
            case Routine::WaitKind::Frame: due = true; break;
            // The overshoot is not carried over: a 0.05 s wait in 0.02 s frames ends 0.01 s late,
            // and the next wait still starts with its full time.
            case Routine::WaitKind::Scaled: due = (p.remaining -= scaledDelta) <= 0; break;
            case Routine::WaitKind::Real: due = (p.remaining -= realDelta) <= 0; break;
            case Routine::WaitKind::None: due = true; break;
            }
            if (due && !Resume(*item)) Unsubscribe(item);
            continue;
        }
        if (item->kind == Item::Kind::Frame) {
            // Moved out first, so the item is already dead and out of PendingCount when its
            // callback runs.
            auto fn = std::move(item->fn);
            Unsubscribe(item);
            fn();
            continue;
        }
        float dt = item->time == TimeKind::Scaled ? scaledDelta : realDelta;
        item->remaining -= dt;
        if (item->remaining > 0) continue;
        if (item->kind == Item::Kind::Once) {
            auto fn = std::move(item->fn);
            Unsubscribe(item);
            fn();
        } else {
            // Adding the period keeps the rhythm: with period 1 and 0.25 left, a 0.5 s frame gives
            // -0.25, then 0.75. A 3.5 s frame gives -3.25, then -2.25, and is reset to 1. A period
            // of zero fires once per tick.
            item->remaining += item->period;
            if (item->remaining <= 0) item->remaining = item->period; // a long stall fires once, not a burst
            // Called in place with the next delay already set; if the callback cancels itself, the
            // item stays allocated until the sweep.
            item->fn();
        }
    }
    m_tickedThisFrame = true;
    // A callback may call Tick again, so only the outermost call sweeps; an inner sweep would
    // shift the items under the outer loop.
    if (--m_ticking == 0 && m_dead > 0) {
        std::erase_if(m_items, [](const std::unique_ptr<Item>& it) { return !it->alive; });
        m_dead = 0;
    }
}

void Scheduler::Unsubscribe(SubscriptionSlot* slot) {
    // A second call for the same slot does nothing, which keeps the dead count right.
    if (!slot->alive) return;
    slot->alive = false;
    Orphan(slot);
    ++m_dead;
    if (m_ticking == 0) {
        std::erase_if(m_items, [](const std::unique_ptr<Item>& it) { return !it->alive; });
        m_dead = 0;
    }
}

// Dead items that still await the sweep are left out.
size_t Scheduler::PendingCount() const { return m_items.size() - m_dead; }

} // namespace engine
