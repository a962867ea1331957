// Turns SDL's mouse, touch, wheel and key events into the engine's raw input:
// pointers in drawable pixels with the origin at the bottom left (mouse = pointer 0,
// fingers = 1..10), the wheel as a drag of pointer 99 from the window centre, and
// the arrow, escape and space keys as held keys.
#pragma once

#include "engine/input/Input.h"

#include <SDL.h>

#include <array>
#include <cstdint>

namespace platform {

class SdlInput {
public:
    static constexpr int kMousePointer = 0;
    static constexpr int kFirstTouchPointer = 1;
    static constexpr int kMaxTouches = 10;
    static constexpr int kWheelPointer = 99;
    static constexpr float kWheelStepPixels = 60;
    // Seconds without wheel movement after which the wheel's drag is released.
    static constexpr float kWheelReleaseSeconds = 0.15f;

    // How window coordinates map to the drawable pixels the engine works in.
    void SetViewport(float pixelsPerPointX, float pixelsPerPointY, int width, int height);

    // Feeds one event; true when it was an input event.
    bool Handle(const SDL_Event& event, engine::Input& input);
    // After the frame's events: moves the wheel's drag by what the wheel turned, and
    // releases it once the wheel has rested. A wheel drag begins only once it would
    // move past the drag threshold, so resting the wheel never clicks.
    void EndOfEvents(engine::Input& input, float dragThreshold, float realDelta);
    // Releases every pointer and key (the window lost focus mid-press).
    void ReleaseAll(engine::Input& input);

    bool WheelDragging() const { return m_wheelDown; }

private:
    engine::Vec2 FromWindow(float x, float y) const;
    engine::Vec2 FromTouch(float x, float y) const;
    engine::Vec2 WheelPosition() const;
    int TouchSlot(SDL_FingerID finger) const;

    float m_ppx = 1, m_ppy = 1;
    int m_width = 1, m_height = 1;
    bool m_mouseDown = false;
    engine::Vec2 m_mousePosition;
    std::array<SDL_FingerID, kMaxTouches> m_fingers{};
    std::array<bool, kMaxTouches> m_fingerDown{};
    std::array<engine::Vec2, kMaxTouches> m_fingerPosition{};
    float m_wheelPending = 0; // pixels the wheel has moved that no drag carried yet
    float m_wheelOffset = 0;  // where the wheel's pointer is, relative to the centre
    float m_wheelIdle = 0;
    bool m_wheelDown = false;
    bool m_wheelTurned = false; // since the last EndOfEvents
};

} // namespace platform
