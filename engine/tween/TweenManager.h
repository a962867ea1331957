// Plays tweens once per frame, in the order they were added. Tweens are either owned
// by the manager (fire-and-forget, freed when complete) or owned by their creator and
// only registered here (they leave the manager when destroyed).
#pragma once

#include "engine/tween/Tween.h"

#include <memory>
#include <vector>

namespace engine {

class TweenManager {
public:
    TweenManager() = default;
    TweenManager(const TweenManager&) = delete;
    ~TweenManager();

    // Takes ownership and plays at once.
    Tween& Play(std::unique_ptr<Tween> tween);
    // Registers a tween its creator owns; it is played while IsPlaying().
    void Register(Tween& tween);
    void Unregister(Tween& tween);

    void Update(float scaledDelta);
    size_t ActiveCount() const;

private:
    struct Entry {
        Tween* tween;
        std::unique_ptr<Tween> owned;
    };
    std::vector<Entry> m_entries;
    std::vector<Entry> m_added;
    bool m_updating = false;
};

} // namespace engine
