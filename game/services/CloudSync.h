// The cloud save: after login the server's save is pulled; when it is newer than the one
// this device grew from (a higher revision, written by another device) and differs, the
// player is asked which progress to keep. Local saves are pushed in the background,
// coalesced (at most one request on its way, no push when nothing changed), never more
// often than the interval. A push the server refuses because a newer save exists pulls
// and asks again: no progress is ever replaced without the player's choice.
//
// The revision this device's save grew from is kept in the store under "cloud_rev", and
// a fingerprint of the save it last pushed under "cloud_sent".
// The host owns this object and hands it the requests, the question to the player and
// the replacement of the running game by the cloud's progress.
#pragma once

#include "engine/reactive/SubscriptionBag.h"
#include "engine/store/PreferencesStore.h"
#include "sdk/backend/BackendClient.h"
#include "sdk/backend/ProtocolBodies.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

namespace engine {
class Engine;
}

namespace game {

// What the player compares: the figures of one save.
struct SaveFigures {
    int level = 0;
    double balance = 0;
    int floors = 0;
    double superEggs = 0;
};

class CloudSync {
public:
    using OnSave = std::function<void(const sdk::protocol::SaveState&)>;
    using OnRevision = std::function<void(std::int64_t)>;
    using Choose = std::function<void(bool keepCloud)>;
    struct Hooks {
        // HttpBackendClient::GetSave and PutSave have these forms (see RequestsOf).
        std::function<void(OnSave, sdk::BackendClient::OnError)> pull;
        std::function<void(sdk::protocol::SavePutRequest, OnRevision onSaved, OnRevision onConflict,
                           sdk::BackendClient::OnError)>
            push;
        // Shows the choice; `choose` is called once with the player's answer.
        std::function<void(const SaveFigures& local, const SaveFigures& cloud, Choose choose)> ask;
        // Takes the running game down, calls `replaceStore`, and starts the game again.
        std::function<void(std::function<void()> replaceStore)> adopt;
        std::function<std::chrono::steady_clock::time_point()> clock; // empty: steady_clock
    };

    // The requests of a client with GetSave and PutSave (the desktop's and the browser's).
    template <class Client> static Hooks RequestsOf(Client& client) {
        Hooks hooks;
        hooks.pull = [&client](OnSave onSave, sdk::BackendClient::OnError onError) {
            client.GetSave(std::move(onSave), std::move(onError));
        };
        hooks.push = [&client](sdk::protocol::SavePutRequest save, OnRevision onSaved, OnRevision onConflict,
                               sdk::BackendClient::OnError onError) {
            client.PutSave(std::move(save), std::move(onSaved), std::move(onConflict), std::move(onError));
        };
        return hooks;
    }

    static constexpr std::string_view RevisionKey = "cloud_rev";
    // A fingerprint of the save last pushed. A push sent as the app went away may have
    // landed with its answer lost: a newer revision holding exactly that save is this
    // device's own, not another device's, and is not asked about.
    static constexpr std::string_view SentKey = "cloud_sent";

    CloudSync(engine::PreferencesStore& store, Hooks hooks, std::chrono::seconds interval = std::chrono::seconds(10));
    ~CloudSync();
    CloudSync(const CloudSync&) = delete;
    CloudSync& operator=(const CloudSync&) = delete;

    // After login: pulls the server's save (again each interval while that fails).
    void Start();
    // Once a frame: pushes the local save when the interval has passed and it changed.
    void Tick();
    // Pushes now if the save changed (on pause and on quit).
    void PushNow();
    // What a host does with it each frame: starts once `loggedIn` says so, ticks every
    // frame and pushes when the game pauses (after the game's own save on pause, since
    // the scene hears of the pause first), for as long as this object lives.
    void Follow(engine::Engine& engine, std::function<bool()> loggedIn);

    bool Asking() const { return m_state == State::Asking; }
    bool Busy() const { return m_state == State::Pulling || m_state == State::Pushing; }
    std::int64_t Revision() const;

    static SaveFigures FiguresOf(const sdk::protocol::SaveData& data);
    static std::int32_t Fingerprint(const sdk::protocol::SaveData& data);

private:
    enum class State { Offline, Pulling, Asking, Pushing, Synced };

    sdk::protocol::SaveData Snapshot() const;
    void Pull();
    void OnPulled(const sdk::protocol::SaveState& cloud);
    void OnChosen(bool keepCloud);
    void Push();
    void SetRevision(std::int64_t revision);

    engine::PreferencesStore& m_store;
    Hooks m_hooks;
    std::chrono::seconds m_interval;
    State m_state = State::Offline;
    sdk::protocol::SaveState m_cloud;           // the save the player is asked about
    sdk::protocol::SaveData m_lastPushed;       // what the server holds of ours
    bool m_pushedOnce = false;
    bool m_pushAgain = false; // asked to push while a push was on its way: once it is answered
    bool m_started = false;
    std::chrono::steady_clock::time_point m_lastPush{};
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_followStarted = false;
    engine::SubscriptionBag m_follow; // last: disposed first
};

} // namespace game
