// Tweens: a value driven from a start to an end over a duration with an ease, and
// sequences that place tweens and callbacks on a timeline. Start values that are
// not given are read from the target when the tween first plays, and kept for every
// replay (Restart). Relative tweens add their increments to the target, so code
// that moves the target meanwhile is not overridden. Tweens are played by the
// TweenManager; a tween linked to an object stops when the object is removed.
#pragma once

#include "engine/math/Vector.h"
#include "engine/scene/Object.h"
#include "engine/tween/Ease.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

class TweenManager;

class Tween {
public:
    virtual ~Tween();
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;
    float Duration() const { return m_duration; }
    float Delay() const { return m_delay; }
    Tween& SetDelay(float d) {
        m_delay = d;
        return *this;
    }
    Tween& SetEase(Ease e) {
        m_ease = e;
        return *this;
    }
    // Whether the manager forgets the tween once it completes (fire-and-forget).
    Tween& SetAutoKill(bool kill) {
        m_autoKill = kill;
        return *this;
    }
    // The tween stops for good when the object is removed.
    Tween& SetLink(const Object& object);

    void Play() {
        m_playing = true;
        Wake();
    }
    void Pause() { m_playing = false; }
    // Back to the beginning (delay included) and playing.
    void Restart();
    // Back to the beginning (delay included), applying the start state, and paused.
    void Rewind();
    void Complete();
    void Kill() { m_killed = true; }
    bool IsPlaying() const { return m_playing && !m_killed; }
    bool IsComplete() const { return m_elapsed >= m_delay + m_duration; }
    bool IsKilled() const { return m_killed; }
    bool LinkAlive() const;

    // Advances by dt; returns true when complete. Called by the manager or a sequence.
    bool Advance(float dt);
    // Sets the tween to a time on its own timeline (delay excluded), applying it.
    virtual void Goto(float time);

protected:
    Tween(float duration) : m_duration(duration) {}
    // Applies progress p (eased, 0..1). first is true on the first application since a start.
    virtual void Apply(float p) = 0;
    virtual void Capture() {}
    virtual void ResetRelative() {}
    // Tells the manager that holds it that it may play again (see TweenManager).
    void Wake();
    float m_duration;
    float m_delay = 0;
    float m_elapsed = 0;
    Ease m_ease = Ease::Linear;
    bool m_playing = false;
    bool m_autoKill = true;
    bool m_killed = false;
    bool m_captured = false;
    bool m_hasLink = false;
    uint32_t m_linkSlot = 0, m_linkGeneration = 0;
    const void* m_readsFirst = nullptr; // memory its Goto reads before all (a sequence's items): fetched early
    TweenManager* m_manager = nullptr; // set while registered by its owner
    size_t m_managerIndex = 0;         // its entry there, once among the played ones
    friend class TweenManager;
    friend class Sequence;
};

// Drives a float through a getter and setter.
class FloatTween : public Tween {
public:
    using Getter = std::function<float()>;
    using Setter = std::function<void(float)>;
    FloatTween(Getter get, Setter set, float end, float duration);
    // Start from this value instead of the value the target has when the tween first plays.
    FloatTween& From(float start) {
        m_start = start;
        return *this;
    }
    // Start from the target's value and go to end, as end = the current value when played
    // (the "from" form: target jumps to start and returns to where it was).
    FloatTween& FromTo(float start) {
        m_fromTarget = true;
        m_start = start;
        return *this;
    }

protected:
    void Capture() override;
    void Apply(float p) override;

private:
    Getter m_get;
    Setter m_set;
    std::optional<float> m_start;
    float m_end;
    float m_capturedStart = 0, m_capturedEnd = 0;
    bool m_fromTarget = false;
};

// Adds an offset to a 3D value over the duration (a relative move).
class RelativeMoveTween : public Tween {
public:
    using Getter = std::function<Vec3()>;
    using Setter = std::function<void(Vec3)>;
    RelativeMoveTween(Getter get, Setter set, Vec3 offset, float duration);

protected:
    void Apply(float p) override;
    void ResetRelative() override { m_applied = 0; }

private:
    Getter m_get;
    Setter m_set;
    Vec3 m_offset;
    float m_applied = 0;
};

// A timeline of tweens and callbacks. Insert places at an absolute time; Append after
// everything placed so far.
class Sequence : public Tween {
public:
    Sequence() : Tween(0) {}
    Sequence& Append(std::unique_ptr<Tween> t);
    Sequence& Insert(float at, std::unique_ptr<Tween> t);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float at, std::function<void()> fn);
    void Goto(float time) override;

protected:
    void Apply(float) override {}

private:
    struct Item {
        float at;
        std::unique_ptr<Tween> tween;
        std::function<void()> callback;
        bool fired = false;
    };
    std::vector<Item> m_items;
    float m_position = 0; // time applied so far on the sequence's own timeline
};

} // namespace engine
