// One running game: its scene, whose context holds everything of the session (the
// outside services, the cached singletons, the clock), built, loaded and taken down
// again in the right order. Sessions share nothing: two can run side by side. Every
// host (desktop, browser, scenario runner, tests) runs the game through this.
#pragma once

#include "engine/loop/Engine.h"
#include "engine/scene/Scene.h"
#include "game/scene/GameScene.h"

#include <functional>
#include <memory>

namespace sdk {
class AdNetwork;
class Analytics;
class BackendClient;
} // namespace sdk

namespace game {

class GameSession {
public:
    struct Options {
        // The ad network to use; the default is the built-in house-ad network.
        std::shared_ptr<sdk::AdNetwork> ads;
        // The backend; required (the host owns it and keeps it alive).
        sdk::BackendClient* backend = nullptr;
        // The session's own analytics; by default the service the host installed.
        std::shared_ptr<sdk::Analytics> analytics;
        // Restarts the game between two frames on a replaced store (a restored backup, an
        // imported code); a host without it offers neither.
        std::function<void(std::function<void()> replaceStore)> restart;
    };

    GameSession(engine::Engine& engine, Options options);
    GameSession(const GameSession&) = delete;
    ~GameSession();

    engine::Scene& GetScene() { return *m_scene; }
    engine::Context& GetContext() { return m_scene->GetContext(); }
    const GameSceneObjects& Objects() const { return m_objects; }

private:
    std::shared_ptr<sdk::AdNetwork> m_ads;
    std::unique_ptr<engine::Scene> m_scene;
    GameSceneObjects m_objects;
};

} // namespace game
