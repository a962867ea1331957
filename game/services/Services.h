// The outside services the running game talks to, installed by the host (the desktop
// app, the browser app, the scenario runner or a test) before the scene is built.
#pragma once

namespace sdk {
class BackendClient;
} // namespace sdk

namespace game {

struct Services {
    sdk::BackendClient* backend = nullptr;

    static Services& Get();
};

} // namespace game
