#include "game/services/CloudSync.h"

#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "game/core/SaveKeys.h"
#include "sdk/backend/Protocol.h"

#include <functional>
#include <string>
#include <utility>

namespace game {

namespace protocol = sdk::protocol;

namespace {

double NumberOf(const protocol::SaveData& data, std::string_view key, double missing = 0) {
    const auto it = data.find(key);
    if (it == data.end()) return missing;
    return std::visit([](auto v) { return static_cast<double>(v); }, it->second);
}

} // namespace

CloudSync::CloudSync(engine::PreferencesStore& store, Hooks hooks, std::chrono::seconds interval)
    : m_store(store), m_hooks(std::move(hooks)), m_interval(interval) {
    if (!m_hooks.clock) m_hooks.clock = [] { return std::chrono::steady_clock::now(); };
}

CloudSync::~CloudSync() { *m_alive = false; }

std::int64_t CloudSync::Revision() const { return m_store.GetInt(RevisionKey, 0); }

void CloudSync::SetRevision(std::int64_t revision) {
    // The store holds 32-bit integers; a server past two billion revisions of one player is not ours.
    m_store.SetInt(RevisionKey, static_cast<std::int32_t>(std::min<std::int64_t>(revision, INT32_MAX)));
}

SaveFigures CloudSync::FiguresOf(const protocol::SaveData& data) {
    // A save that never levelled up plays at level 1, and one that never bought a floor has
    // its first, as the game shows them.
    return {static_cast<int>(NumberOf(data, keys::PlayerLevel, 1)), NumberOf(data, keys::Money),
            static_cast<int>(NumberOf(data, keys::FloorsAmount, 1)), NumberOf(data, keys::SuperEggs)};
}

std::int32_t CloudSync::Fingerprint(const protocol::SaveData& data) {
    // Compared only with what this same build wrote, so the standard library's hash will do.
    const std::size_t hash = std::hash<std::string>{}(protocol::ToJson(data).dump());
    const auto folded = static_cast<std::int32_t>(static_cast<std::uint32_t>(hash ^ (hash >> 31 >> 1)));
    return folded == 0 ? 1 : folded; // 0 stands for nothing sent
}

protocol::SaveData CloudSync::Snapshot() const {
    protocol::SaveData data;
    m_store.ForEach([&](std::string_view key, const engine::PreferenceValue& value) {
        if (key == RevisionKey || key == SentKey || data.size() >= protocol::MaxSaveEntries) return;
        if (protocol::IsPlainId(key, protocol::MaxSaveKeyBytes)) data.emplace(std::string(key), value);
    });
    return data;
}

void CloudSync::Start() {
    m_started = true;
    if (m_state == State::Offline) Pull();
}

void CloudSync::Pull() {
    m_state = State::Pulling;
    m_lastPush = m_hooks.clock(); // a failed pull is tried again one interval later
    std::weak_ptr<bool> alive = m_alive;
    m_hooks.pull(
        [this, alive](const protocol::SaveState& cloud) {
            if (!alive.expired()) OnPulled(cloud);
        },
        [this, alive](const sdk::BackendError& error) {
            if (alive.expired()) return;
            // Without the server's save nothing is pushed: it may hold newer progress.
            engine::Log::Warning("Cloud save: " + error.report);
            m_state = State::Offline;
        });
}

void CloudSync::OnPulled(const protocol::SaveState& cloud) {
    const protocol::SaveData local = Snapshot();
    const bool ours = m_store.GetInt(SentKey, 0) == Fingerprint(cloud.data);
    if (cloud.revision > Revision() && cloud.data != local && !ours) {
        m_cloud = cloud;
        m_state = State::Asking;
        engine::Log::Info("Cloud save: revision " + std::to_string(cloud.revision) + " from another device");
        std::weak_ptr<bool> alive = m_alive;
        m_hooks.ask(FiguresOf(local), FiguresOf(cloud.data), [this, alive](bool keepCloud) {
            if (!alive.expired() && m_state == State::Asking) OnChosen(keepCloud);
        });
        return;
    }
    // The server holds ours (or the same progress): grow from its revision.
    SetRevision(cloud.revision);
    m_lastPushed = cloud.data;
    m_pushedOnce = true;
    m_state = State::Synced;
    PushNow();
}

void CloudSync::OnChosen(bool keepCloud) {
    const protocol::SaveState cloud = std::move(m_cloud);
    m_cloud = {};
    if (keepCloud) {
        engine::Log::Info("Cloud save: the cloud's progress is kept");
        m_lastPushed = cloud.data;
        m_pushedOnce = true;
        m_state = State::Synced;
        m_hooks.adopt([this, cloud] {
            m_store.Clear();
            for (const auto& entry : cloud.data) {
                // Named apart: the browser's compiler cannot capture a structured binding.
                const auto& key = entry.first;
                std::visit(
                    [&](auto v) {
                        using T = decltype(v);
                        if constexpr (std::is_same_v<T, bool>) m_store.SetBool(key, v);
                        else if constexpr (std::is_same_v<T, double>) m_store.SetDouble(key, v);
                        else m_store.SetInt(key, v);
                    },
                    entry.second);
            }
            SetRevision(cloud.revision);
            m_store.Flush();
        });
        return;
    }
    // This device's progress replaces the cloud's: written as the revision after it.
    engine::Log::Info("Cloud save: this device's progress is kept");
    SetRevision(cloud.revision);
    m_pushedOnce = false;
    m_state = State::Synced;
    PushNow();
}

void CloudSync::Tick() {
    if (m_hooks.clock() - m_lastPush < m_interval) return;
    if (m_state == State::Synced) PushNow();
    else if (m_state == State::Offline && m_started) Pull();
}

void CloudSync::PushNow() {
    // A pause while a push is on its way: the progress saved since goes up once it is answered
    // (the page or the app may be gone before the next interval).
    if (m_state == State::Pushing) m_pushAgain = true;
    if (m_state != State::Synced) return;
    m_lastPush = m_hooks.clock();
    Push();
}

void CloudSync::Push() {
    protocol::SavePutRequest save{Revision(), Snapshot()};
    if (m_pushedOnce && save.data == m_lastPushed) return;
    m_state = State::Pushing;
    // Kept with the save that the pause writes next, in case the answer never comes.
    m_store.SetInt(SentKey, Fingerprint(save.data));
    std::weak_ptr<bool> alive = m_alive;
    auto pushed = std::make_shared<protocol::SaveData>(save.data);
    m_hooks.push(
        std::move(save),
        [this, alive, pushed](std::int64_t revision) {
            if (alive.expired()) return;
            SetRevision(revision);
            m_lastPushed = std::move(*pushed);
            m_pushedOnce = true;
            m_state = State::Synced;
            if (std::exchange(m_pushAgain, false)) PushNow();
        },
        [this, alive](std::int64_t newer) {
            if (alive.expired()) return;
            engine::Log::Info("Cloud save: the server holds a newer revision (" + std::to_string(newer) + ")");
            m_pushAgain = false; // the pull decides what goes up
            Pull();
        },
        [this, alive](const sdk::BackendError& error) {
            if (alive.expired()) return;
            engine::Log::Warning("Cloud save: " + error.report); // tried again at the next interval
            m_pushAgain = false;
            m_state = State::Synced;
        });
}

void CloudSync::Follow(engine::Engine& engine, std::function<bool()> loggedIn) {
    m_follow.Dispose();
    m_followStarted = false;
    m_follow += engine.EveryUpdate().Subscribe([this, loggedIn = std::move(loggedIn)](float) {
        if (!m_followStarted && loggedIn()) {
            m_followStarted = true;
            Start();
        }
        Tick();
    });
    m_follow += engine.PauseEvents().Subscribe([this](bool paused) {
        if (paused) PushNow();
    });
}

} // namespace game
