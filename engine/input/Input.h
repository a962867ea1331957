// Raw input as the platform reports it (pointer down, move, up in screen pixels with
// the origin at the bottom left; keys held), queued until the frame processes it.
#pragma once

#include "engine/math/Vector.h"

#include <array>
#include <vector>

namespace engine {

enum class Key { Up, Down, Left, Right, Escape, Space, Enter, PageUp, PageDown, S, Count };

struct RawPointerEvent {
    enum class Type { Down, Move, Up } type;
    int pointerId;
    Vec2 position;
};

class Input {
public:
    void PointerDown(int id, Vec2 position) { m_queue.push_back({RawPointerEvent::Type::Down, id, position}); }
    void PointerMove(int id, Vec2 position) { m_queue.push_back({RawPointerEvent::Type::Move, id, position}); }
    void PointerUp(int id, Vec2 position) { m_queue.push_back({RawPointerEvent::Type::Up, id, position}); }
    void SetKey(Key key, bool held) { m_keys[static_cast<size_t>(key)] = held; }
    bool GetKey(Key key) const { return m_keys[static_cast<size_t>(key)]; }

    std::vector<RawPointerEvent>& Queue() { return m_queue; }

private:
    std::vector<RawPointerEvent> m_queue;
    std::array<bool, static_cast<size_t>(Key::Count)> m_keys{};
};

} // namespace engine
