// The outside services the running game talks to, installed by the host (the desktop
// app, the browser app, the scenario runner or a test) before the scene is built:
// one set per session (engine::Context), with the set installed before any session
// as the fallback.
#pragma once

#include <functional>

namespace sdk {
class BackendClient;
} // namespace sdk

namespace game {

struct Services {
    sdk::BackendClient* backend = nullptr;
    // Takes the running game down between two frames, calls `replaceStore`, and starts the
    // game again on the store (empty where the host cannot).
    std::function<void(std::function<void()> replaceStore)> restart;

    // The current session's set.
    static Services& Get();
    // The session's backend, else the one installed before any session.
    static sdk::BackendClient* Backend();
    // Asks the host to restart the game on a replaced store; false when it cannot.
    static bool Restart(std::function<void()> replaceStore);
};

} // namespace game
