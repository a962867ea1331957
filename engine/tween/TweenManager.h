// Plays tweens once per frame, in the order they were added. Tweens are either owned
// by the manager (fire-and-forget, freed when complete) or owned by their creator and
// only registered here (they leave the manager when destroyed). A registered tween that
// is not playing is passed over without a look at it until it is played again (most are
// pooled labels' animations, idle, each apart on the heap).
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
    friend class Tween;
    struct Entry {
        Tween* tween;
        std::unique_ptr<Tween> owned;
        bool awake = true; // may be playing: false only for a registered tween found idle
    };
    // A registered tween was played or restarted.
    void Wake(Tween& tween);
    // Drops the emptied entries, keeping the registered tweens' places.
    void Compact();
    std::vector<Entry> m_entries;
    std::vector<Entry> m_added;
    bool m_updating = false;
};

} // namespace engine
