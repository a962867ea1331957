// A thread-safe event for the ad networks: the game attaches and detaches handlers
// on its main thread while the network raises the event on its own thread.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace sdk {

template <typename... Args> class AdEvent {
public:
    using Handler = std::function<void(Args...)>;
    using HandlerId = std::uint64_t;

    AdEvent() = default;
    AdEvent(const AdEvent&) = delete;
    AdEvent& operator=(const AdEvent&) = delete;

    // Any thread. Handlers run in the order they were added; one added while the
    // event is being raised first runs on the next raise. Returns an id for Remove.
    HandlerId Add(Handler handler) {
        std::lock_guard lock(m_mutex);
        const HandlerId id = m_nextId++;
        m_slots.push_back(std::make_shared<Slot>(Slot{id, std::move(handler), {}}));
        return id;
    }

    // Any thread. Once Remove returns, the handler is not running on any other
    // thread and never runs again, so its owner may go away. Called from inside
    // the handler itself it returns at once (the current call finishes normally).
    // Returns false when the id is not attached.
    bool Remove(HandlerId id) {
        std::unique_lock lock(m_mutex);
        const auto found =
            std::find_if(m_slots.begin(), m_slots.end(), [id](const auto& slot) { return slot->id == id; });
        if (found == m_slots.end()) return false;
        std::shared_ptr<Slot> slot = *found;
        m_slots.erase(found);
        slot->removed = true;
        const auto self = std::this_thread::get_id();
        m_idle.wait(lock, [&] {
            return std::all_of(slot->callers.begin(), slot->callers.end(),
                               [self](std::thread::id caller) { return caller == self; });
        });
        return true;
    }

    // Detaches every handler, with the same guarantee as Remove.
    void Clear() {
        std::vector<HandlerId> ids;
        {
            std::lock_guard lock(m_mutex);
            for (const auto& slot : m_slots)
                ids.push_back(slot->id);
        }
        for (HandlerId id : ids)
            Remove(id);
    }

    // Any thread (the network's). Calls every attached handler with the arguments.
    // A handler removed while the event is being raised is skipped if its turn has
    // not come yet.
    void Raise(const Args&... args) {
        std::vector<std::shared_ptr<Slot>> snapshot;
        {
            std::lock_guard lock(m_mutex);
            snapshot = m_slots;
        }
        const auto self = std::this_thread::get_id();
        for (const auto& slot : snapshot) {
            {
                std::lock_guard lock(m_mutex);
                if (slot->removed) continue;
                slot->callers.push_back(self);
            }
            CallGuard guard{*this, *slot, self};
            slot->handler(args...);
        }
    }

    std::size_t HandlerCount() const {
        std::lock_guard lock(m_mutex);
        return m_slots.size();
    }

private:
    struct Slot {
        HandlerId id;
        Handler handler;
        bool removed = false;
        std::vector<std::thread::id> callers; // threads running the handler right now
    };

    // Marks the end of one handler call, also when the handler throws.
    struct CallGuard {
        AdEvent& event;
        Slot& slot;
        std::thread::id caller;
        ~CallGuard() {
            {
                std::lock_guard lock(event.m_mutex);
                slot.callers.erase(std::find(slot.callers.begin(), slot.callers.end(), caller));
            }
            event.m_idle.notify_all();
        }
    };

    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    std::vector<std::shared_ptr<Slot>> m_slots;
    HandlerId m_nextId = 1;
};

} // namespace sdk
