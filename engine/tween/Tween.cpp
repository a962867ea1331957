#include "engine/tween/Tween.h"

#include "engine/tween/TweenManager.h"

#include <algorithm>

namespace engine {

// --- Tween --------------------------------------------------------------------

Tween::~Tween() {
    if (m_manager) m_manager->Unregister(*this);
}

Tween& Tween::SetLink(const Object& object) {
    m_hasLink = true;
    m_linkSlot = object.Slot();
    m_linkGeneration = object.Generation();
    return *this;
}

bool Tween::LinkAlive() const { return !m_hasLink || Object::IsAlive(m_linkSlot, m_linkGeneration); }

void Tween::Wake() {
    if (m_manager) m_manager->Wake(*this);
}

void Tween::Restart() {
    m_killed = false;
    m_elapsed = 0;
    m_playing = true;
    Wake();
    if (m_captured || m_delay <= 0) Goto(0);
}

void Tween::Rewind() {
    m_elapsed = 0;
    m_playing = false;
    if (m_captured) Goto(0);
}

void Tween::Complete() {
    m_elapsed = m_delay + m_duration;
    Goto(m_duration);
    m_playing = false;
}

bool Tween::Advance(float dt) {
    if (m_killed) return true;
    if (!m_playing) return false;
    m_elapsed += dt;
    float t = m_elapsed - m_delay;
    if (t < 0) return false;
    Goto(std::min(t, m_duration));
    if (t >= m_duration) {
        m_playing = false;
        return true;
    }
    return false;
}

void Tween::Goto(float time) {
    if (!m_captured) {
        Capture();
        m_captured = true;
    }
    float p = m_duration > 0 ? std::clamp(time / m_duration, 0.0f, 1.0f) : 1.0f;
    Apply(Evaluate(m_ease, p));
}

// --- FloatTween ---------------------------------------------------------------

FloatTween::FloatTween(Getter get, Setter set, float end, float duration)
    : Tween(duration), m_get(std::move(get)), m_set(std::move(set)), m_end(end) {}

void FloatTween::Capture() {
    if (m_fromTarget) {
        m_capturedStart = *m_start;
        m_capturedEnd = m_get();
    } else {
        m_capturedStart = m_start ? *m_start : m_get();
        m_capturedEnd = m_end;
    }
}

void FloatTween::Apply(float p) { m_set(Lerp(m_capturedStart, m_capturedEnd, p)); }

// --- RelativeMoveTween --------------------------------------------------------

RelativeMoveTween::RelativeMoveTween(Getter get, Setter set, Vec3 offset, float duration)
    : Tween(duration), m_get(std::move(get)), m_set(std::move(set)), m_offset(offset) {}

void RelativeMoveTween::Apply(float p) {
    float step = p - m_applied;
    if (step != 0) m_set(m_get() + m_offset * step);
    m_applied = p;
}

// --- Sequence -----------------------------------------------------------------

Sequence& Sequence::Append(std::unique_ptr<Tween> t) { return Insert(m_duration, std::move(t)); }

Sequence& Sequence::Insert(float at, std::unique_ptr<Tween> t) {
    t->m_playing = true;
    t->Wake();
    m_duration = std::max(m_duration, at + t->Delay() + t->Duration());
    m_items.push_back({at, std::move(t), nullptr});
    m_readsFirst = m_items.data();
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) { return InsertCallback(m_duration, std::move(fn)); }

Sequence& Sequence::InsertCallback(float at, std::function<void()> fn) {
    m_duration = std::max(m_duration, at);
    m_items.push_back({at, nullptr, std::move(fn)});
    m_readsFirst = m_items.data();
    return *this;
}

void Sequence::Goto(float time) {
    m_captured = true;
    if (time < m_position || (time == 0 && m_position == 0)) {
        // Backwards: undo what lies after `time`, latest first, so the earliest start wins.
        for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
            if (!it->fired) continue;
            if (it->tween) {
                if (time < it->at) {
                    it->tween->Goto(0);
                    it->fired = false;
                } else {
                    it->tween->Goto(std::clamp(time - it->at - it->tween->Delay(), 0.0f, it->tween->Duration()));
                }
            } else if (time < it->at || (time == 0 && it->at == 0)) {
                it->fired = false;
            }
        }
        m_position = time;
        if (!m_playing) return; // a rewind applies the start state only
    }
    for (const Item& item : m_items) // each tween lies apart on the heap: ask for them all at once
        if (item.tween) __builtin_prefetch(item.tween.get());
    for (size_t i = 0; i < m_items.size(); ++i) {
        Item& item = m_items[i];
        if (time < item.at) continue;
        if (item.tween) {
            item.fired = true;
            float local = time - item.at - item.tween->Delay();
            if (local >= 0 || item.tween->m_captured)
                item.tween->Goto(std::clamp(local, 0.0f, item.tween->Duration()));
        } else if (!item.fired) {
            item.fired = true;
            item.callback(); // may change this sequence's target; items stay valid
        }
    }
    m_position = time;
}

// --- TweenManager -------------------------------------------------------------

TweenManager::~TweenManager() {
    for (auto* list : {&m_entries, &m_added})
        for (auto& e : *list)
            if (e.tween && !e.owned) e.tween->m_manager = nullptr;
}

Tween& TweenManager::Play(std::unique_ptr<Tween> tween) {
    Tween& t = *tween;
    t.m_autoKill = true;
    t.Restart();
    (m_updating ? m_added : m_entries).push_back({&t, std::move(tween)});
    return t;
}

void TweenManager::Register(Tween& tween) {
    tween.m_autoKill = false;
    tween.m_manager = this;
    if (!m_updating) tween.m_managerIndex = m_entries.size();
    (m_updating ? m_added : m_entries).push_back({&tween, nullptr});
}

void TweenManager::Unregister(Tween& tween) {
    tween.m_manager = nullptr;
    for (auto* list : {&m_entries, &m_added})
        for (auto& e : *list)
            if (e.tween == &tween) e.tween = nullptr;
    if (!m_updating) Compact();
}

void TweenManager::Wake(Tween& tween) {
    // Its place is where it was last seen, or earlier (entries only close up); one still
    // among the added is awake anyway, not looked at yet.
    size_t i = std::min(tween.m_managerIndex, m_entries.size());
    while (i > 0 && (i == m_entries.size() || m_entries[i].tween != &tween)) --i;
    if (i < m_entries.size() && m_entries[i].tween == &tween) {
        m_entries[i].awake = true;
        tween.m_managerIndex = i;
    }
}

void TweenManager::Compact() {
    // The tweens are not read: a registered one finds its place again when woken.
    std::erase_if(m_entries, [](const Entry& e) { return e.tween == nullptr; });
}

void TweenManager::Update(float scaledDelta) {
    m_updating = true;
    // Most registered tweens are idle (the pooled labels' animations), each apart on the
    // heap: one a few entries ahead is fetched early, as reading its flags waits for it.
    // Nearer, the memory such a tween reads first (a sequence's list of items).
    constexpr size_t kAhead = 8, kListAhead = 4;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (i + kAhead < m_entries.size() && m_entries[i + kAhead].awake)
            __builtin_prefetch(m_entries[i + kAhead].tween);
        if (i + kListAhead < m_entries.size() && m_entries[i + kListAhead].awake)
            if (const Tween* near = m_entries[i + kListAhead].tween)
                if (const char* list = static_cast<const char*>(near->m_readsFirst)) {
                    __builtin_prefetch(list);
                    __builtin_prefetch(list + 64);
                    __builtin_prefetch(list + 128);
                    __builtin_prefetch(list + 192);
                }
        // Idle and registered: nothing below would happen to it (an owned one is always
        // looked at, as it is freed when its link goes).
        if (!m_entries[i].awake) continue;
        Tween* t = m_entries[i].tween;
        if (!t) continue;
        if (!t->LinkAlive() || t->IsKilled()) {
            if (m_entries[i].owned) m_entries[i].tween = nullptr;
            else m_entries[i].awake = false; // a restart wakes it
            continue;
        }
        if (!t->IsPlaying()) {
            if (!m_entries[i].owned) m_entries[i].awake = false; // Play or Restart wakes it
            continue;
        }
        bool done = t->Advance(scaledDelta);
        if (done && m_entries[i].owned && m_entries[i].tween == t) m_entries[i].tween = nullptr;
    }
    m_updating = false;
    Compact();
    for (auto& e : m_added)
        if (e.tween) {
            if (!e.owned) e.tween->m_managerIndex = m_entries.size();
            m_entries.push_back(std::move(e));
        }
    m_added.clear();
}

size_t TweenManager::ActiveCount() const {
    size_t n = 0;
    for (auto& e : m_entries)
        if (e.tween && e.tween->IsPlaying()) ++n;
    return n;
}

} // namespace engine
