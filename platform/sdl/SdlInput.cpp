/*
 * Turns SDL events into engine pointers and keys, with the mouse, each followed finger and the
 * wheel as separate pointers. Handle takes events as they arrive; EndOfEvents must follow once per
 * frame, because Handle merely adds up wheel turns and EndOfEvents makes a drag of them. Positions
 * are pixels with y growing upwards, so SetViewport has to be current before events are converted.
 * The down flags keep presses and releases paired, and ReleaseAll ends whatever is held.
 */
#include "platform/sdl/SdlInput.h"

#include <cmath>

namespace platform {

using engine::Key;
using engine::Vec2;

namespace {

// When this returns false, key is left unset and must not be read.
bool KeyFor(SDL_Keycode code, Key& key) {
    switch (code) {
    case SDLK_UP:
        key = Key::Up;
        return true;
    case SDLK_DOWN:
        key = Key::Down;
        return true;
    case SDLK_LEFT:
        key = Key::Left;
        return true;
    case SDLK_RIGHT:
        key = Key::Right;
        return true;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: // the system back gesture (Android) closes popups as Escape does
        key = Key::Escape;
        return true;
    case SDLK_SPACE:
        key = Key::Space;
        return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        key = Key::Enter;
        return true;
    case SDLK_PAGEUP:
        key = Key::PageUp;
        return true;
    case SDLK_PAGEDOWN:
        key = Key::PageDown;
        return true;
    case SDLK_s:
        key = Key::S;
        return true;
    default:
        return false;
    }
}

} // namespace

void SdlInput::SetViewport(float pixelsPerPointX, float pixelsPerPointY, int width, int height) {
    m_ppx = pixelsPerPointX;
    m_ppy = pixelsPerPointY;
    m_width = width > 0 ? width : 1;
    m_height = height > 0 ? height : 1;
}

// With 2 pixels per point and a height of 1200, window point (50, 100) becomes (100, 1000).
Vec2 SdlInput::FromWindow(float x, float y) const {
    return {x * m_ppx, static_cast<float>(m_height) - y * m_ppy};
}

// Touch positions run from 0 to 1 across the window: y = 0.25 at height 1200 becomes 900.
Vec2 SdlInput::FromTouch(float x, float y) const {
    return {x * static_cast<float>(m_width), (1.0f - y) * static_cast<float>(m_height)};
}

Vec2 SdlInput::WheelPosition() const {
    return {static_cast<float>(m_width) / 2, static_cast<float>(m_height) / 2 + m_wheelOffset};
}

int SdlInput::TouchSlot(SDL_FingerID finger) const {
    // A lifted finger's id stays in m_fingers, so the down flag has to be checked too.
    for (int i = 0; i < kMaxTouches; ++i)
        if (m_fingerDown[i] && m_fingers[i] == finger) return i;
    return -1;
}

bool SdlInput::Handle(const SDL_Event& e, engine::Input& input) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // Touch screens also report each touch as a mouse press: the finger events carry it.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
        Vec2 p = FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        if (e.type == SDL_MOUSEBUTTONDOWN) {
            // A second press without a release in between first ends the old one where it was last
            // seen.
            if (m_mouseDown) input.PointerUp(kMousePointer, m_mousePosition);
            input.PointerDown(kMousePointer, p);
            m_mouseDown = true;
        } else if (m_mouseDown) {
            input.PointerUp(kMousePointer, p);
            m_mouseDown = false;
        }
        m_mousePosition = p;
        return true;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !m_mouseDown) return true;
        m_mousePosition = FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        input.PointerMove(kMousePointer, m_mousePosition);
        return true;
    case SDL_FINGERDOWN: {
        // A finger that is already down is lifted and keeps its slot; a new one takes the lowest
        // free slot.
        int slot = TouchSlot(e.tfinger.fingerId);
        if (slot >= 0) input.PointerUp(kFirstTouchPointer + slot, m_fingerPosition[slot]);
        for (int i = 0; slot < 0 && i < kMaxTouches; ++i)
            if (!m_fingerDown[i]) slot = i;
        if (slot < 0) return true; // more fingers than we follow
        m_fingers[slot] = e.tfinger.fingerId;
        m_fingerDown[slot] = true;
        m_fingerPosition[slot] = FromTouch(e.tfinger.x, e.tfinger.y);
        input.PointerDown(kFirstTouchPointer + slot, m_fingerPosition[slot]);
        return true;
    }
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        int slot = TouchSlot(e.tfinger.fingerId);
        if (slot < 0) return true;
        m_fingerPosition[slot] = FromTouch(e.tfinger.x, e.tfinger.y);
        if (e.type == SDL_FINGERMOTION) {
            input.PointerMove(kFirstTouchPointer + slot, m_fingerPosition[slot]);
        } else {
            input.PointerUp(kFirstTouchPointer + slot, m_fingerPosition[slot]);
            m_fingerDown[slot] = false;
        }
        return true;
    }
    case SDL_MOUSEWHEEL: {
        // Several wheel events in one frame add up in m_wheelPending until EndOfEvents.
        float turned = e.wheel.preciseY;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) turned = -turned;
        // Turning the wheel away shows what is above: the view is dragged down.
        m_wheelPending -= turned * kWheelStepPixels * m_ppy;
        m_wheelTurned = true;
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        Key key;
        if (e.key.repeat == 0 && KeyFor(e.key.keysym.sym, key)) input.SetKey(key, e.type == SDL_KEYDOWN);
        return true;
    }
    default:
        return false;
    }
}

void SdlInput::EndOfEvents(engine::Input& input, float dragThreshold, float realDelta) {
    if (m_wheelTurned) {
        m_wheelTurned = false;
        m_wheelIdle = 0;
        // Starting beyond the threshold lets the first move count as a drag. With a threshold of
        // 10, a turn of 8 waits; a second 8 makes 16, which exceeds 11, so the pointer goes down
        // at the centre and moves by 16.
        if (!m_wheelDown && std::abs(m_wheelPending) > dragThreshold + 1) {
            m_wheelOffset = 0;
            input.PointerDown(kWheelPointer, WheelPosition());
            m_wheelDown = true;
        }
        if (m_wheelDown) {
            m_wheelOffset += m_wheelPending;
            m_wheelPending = 0;
            input.PointerMove(kWheelPointer, WheelPosition());
            // A long scroll lifts and starts again from the centre before leaving the window.
            if (std::abs(m_wheelOffset) > 0.4f * static_cast<float>(m_height)) {
                // At height 1000 an offset of 450 exceeds 400 and ends the drag; a later turn
                // presses again at the centre.
                input.PointerUp(kWheelPointer, WheelPosition());
                m_wheelDown = false;
            }
        }
        return;
    }
    m_wheelIdle += realDelta;
    // Time counts only in frames without a turn, so the drag survives short pauses between wheel
    // steps.
    if (m_wheelIdle < kWheelReleaseSeconds) return;
    if (m_wheelDown) input.PointerUp(kWheelPointer, WheelPosition());
    m_wheelDown = false;
    m_wheelPending = 0; // a nudge too small to drag is forgotten
}

// Clearing the flags makes Handle ignore the pointer releases that SDL may still send for these
// presses.
void SdlInput::ReleaseAll(engine::Input& input) {
    if (m_mouseDown) input.PointerUp(kMousePointer, m_mousePosition);
    m_mouseDown = false;
    for (int i = 0; i < kMaxTouches; ++i)
        if (m_fingerDown[i]) {
            input.PointerUp(kFirstTouchPointer + i, m_fingerPosition[i]);
            m_fingerDown[i] = false;
        }
    if (m_wheelDown) input.PointerUp(kWheelPointer, WheelPosition());
    m_wheelDown = false;
    m_wheelPending = 0;
    m_wheelTurned = false;
    // The keys held are not recorded here, so each key is reported as up.
    for (int k = 0; k < static_cast<int>(Key::Count); ++k)
        input.SetKey(static_cast<Key>(k), false);
}

} // namespace platform
