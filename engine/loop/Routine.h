// Timed routines written as C++ coroutines. A routine body co_awaits
//   WaitSeconds{s}      s seconds of scaled (game) time,
//   WaitRealSeconds{s}  s seconds of real time, whatever the time scale,
//   NextFrame{}         the next frame,
// and is started by Scheduler::Start (or Component helpers), which runs it at once up
// to its first wait. A wait that begins in frame N counts time from frame N + 1.
#pragma once

#include "engine/loop/Coroutine.h"
#include <exception>
#include <utility>

namespace engine {

struct WaitSeconds {
    float seconds;
};
struct WaitRealSeconds {
    float seconds;
};
struct NextFrame {};

class Routine {
public:
    enum class WaitKind { None, Scaled, Real, Frame };
    struct promise_type {
        WaitKind wait = WaitKind::None;
        float remaining = 0;
        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }

        template <class W>
        struct Awaiter {
            promise_type* promise;
            WaitKind kind;
            float seconds;
            bool await_ready() const noexcept { return false; }
            void await_suspend(coro::coroutine_handle<>) noexcept {
                promise->wait = kind;
                promise->remaining = seconds;
            }
            void await_resume() const noexcept {}
        };
        Awaiter<WaitSeconds> await_transform(WaitSeconds w) { return {this, WaitKind::Scaled, w.seconds}; }
        Awaiter<WaitRealSeconds> await_transform(WaitRealSeconds w) { return {this, WaitKind::Real, w.seconds}; }
        Awaiter<NextFrame> await_transform(NextFrame) { return {this, WaitKind::Frame, 0}; }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() { Reset(); }

    Handle Release() { return std::exchange(m_handle, {}); }
    explicit operator bool() const { return static_cast<bool>(m_handle); }

private:
    void Reset() {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }
    Handle m_handle;
};

} // namespace engine
