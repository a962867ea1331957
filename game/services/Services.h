// The outside services the running game talks to, installed by the host (the desktop
// app, the browser app, the scenario runner or a test) before the scene is built:
// one set per session (engine::Context), with the set installed before any session
// as the fallback.
#pragma once

namespace sdk {
class BackendClient;
} // namespace sdk

namespace game {

struct Services {
    sdk::BackendClient* backend = nullptr;

    // The current session's set.
    static Services& Get();
    // The session's backend, else the one installed before any session.
    static sdk::BackendClient* Backend();
};

} // namespace game
