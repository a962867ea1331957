// Small hand-built scenes for the production and selling tests: the game controller
// first (the others find it at creation), then only what a test group needs — a depot
// with a truck template, the player level, a floor manager with floor, chicken,
// label and hatchery templates — wired by hand the way the scene builder does.
#pragma once

#include "engine/nav/NavAgent.h"
#include "engine/nav/NavSurface.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/core/GameController.h"
#include "game/core/GameStatics.h"
#include "game/production/Chicken.h"
#include "game/production/Floor.h"
#include "game/production/FloorManager.h"
#include "game/production/Hatchery.h"
#include "game/selling/Depot.h"
#include "game/selling/PlayerLevel.h"
#include "game/selling/Truck.h"
#include "game/ui/IncomeTextAnimation.h"
#include "game/ui/SpriteButton.h"
#include "platform/headless/HeadlessPlatform.h"
#include "sdk/analytics/RecordingAnalytics.h"

#include <memory>
#include <string>
#include <vector>

namespace prodtest {

inline constexpr float kFrame = 1.0f / 60.0f;
// The floor template's ground spans local z from −4 to 0: every floor is 4 deep.
inline constexpr float kFloorDepth = 4;
inline const engine::VectorSprite kGround{{-5, -kFloorDepth, 25, kFloorDepth}, nullptr};

class World {
public:
    World() {
        game::ResetGameStatics();
        analytics = &sdk::RecordingAnalytics::InstallNew();
        scene = std::make_unique<engine::Scene>(platform.GetEngine());
        controller = &scene->CreateObject("Game").AddComponent<game::GameController>();
    }
    World(const World&) = delete;
    ~World() {
        scene.reset();
        game::ResetGameStatics();
        sdk::Analytics::Install(nullptr);
    }

    engine::Engine& GetEngine() { return platform.GetEngine(); }
    engine::PreferencesStore& Store() { return platform.Store(); }

    // Loads the scene and runs its first frame.
    void Start(float dt = kFrame) {
        scene->Load();
        Frame(dt);
    }
    void Frame(float dt = kFrame) { platform.Frame(dt); }
    void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i)
            Frame(dt);
    }
    void Advance(float seconds, float dt = kFrame) { platform.Advance(seconds, dt); }

    engine::GameObject& Object(const std::string& name, engine::Transform* parent = nullptr,
                               engine::Vec3 local = {}) {
        engine::GameObject& go = scene->CreateObject(name, parent);
        go.GetTransform().SetLocalPosition(local);
        return go;
    }
    engine::GameObject& Template(const std::string& name) { return scene->CreateTemplate(name); }

    // The depot with its spawn point at the origin, an amount label, an upgrade marker
    // and a truck template (tagged collider, rigid body) driving along +x.
    game::Depot& AddDepot() {
        engine::GameObject& go = Object("Depot");
        depot = &go.AddComponent<game::Depot>();
        depot->SpawnPoint = Object("SpawnPoint", &go.GetTransform()).GetTransform();
        depot->AmountText = Object("AmountText", &go.GetTransform()).AddComponent<engine::TextMesh>();
        depot->UpgradeAvailableImage = Object("UpgradeArrow", &go.GetTransform()).GetTransform();
        engine::GameObject& truck = Template("Truck");
        truck.SetTag("Truck");
        truck.AddComponent<engine::Rigidbody>();
        truck.AddComponent<engine::BoxCollider>();
        depot->TruckTemplate = truck.AddComponent<game::Truck>();
        return *depot;
    }

    // The player level with its bar, button, label and rays.
    game::PlayerLevel& AddPlayerLevel() {
        engine::GameObject& go = Object("PlayerLevel");
        player = &go.AddComponent<game::PlayerLevel>();
        player->Progress = Object("Progress", &go.GetTransform()).AddComponent<engine::Image>();
        engine::GameObject& button = Object("LevelupButton", &go.GetTransform());
        button.AddComponent<engine::Image>();
        player->LevelupButton = button.AddComponent<engine::Button>();
        player->LevelText = Object("LevelText", &go.GetTransform()).AddComponent<engine::Text>();
        player->LevelUpRays = Object("Rays", &go.GetTransform()).GetTransform();
        return *player;
    }

    // A hatchery template whose destination lies at (2, 0, 0) and egg source at (0, 0, −1).
    game::Hatchery& AddHatcheryTemplate(int32_t level) {
        engine::GameObject& go = Template("Hatchery" + std::to_string(level));
        game::Hatchery& h = go.AddComponent<game::Hatchery>();
        h.Level = level;
        engine::GameObject& destination = scene->CreateObject("Destination", &go.GetTransform());
        destination.GetTransform().SetLocalPosition({2, 0, 0});
        h.Destination = destination.GetTransform();
        engine::GameObject& source = scene->CreateObject("EggSource", &go.GetTransform());
        source.GetTransform().SetLocalPosition({0, 0, -1});
        h.EggSourcePos = source.GetTransform();
        return h;
    }

    // A chicken template: tagged, with an agent walking 0.1 above the surface and a hidden effect.
    game::Chicken& AddChickenTemplate() {
        engine::GameObject& go = Template("Chicken");
        go.SetTag("Chicken");
        go.AddComponent<engine::NavAgent>().SetBaseOffset(0.1f);
        game::Chicken& chicken = go.AddComponent<game::Chicken>();
        engine::GameObject& effect = scene->CreateObject("SpeedupPS", &go.GetTransform());
        effect.SetActive(false);
        chicken.SpeedupPS = effect;
        return chicken;
    }

    // A floating label template with its rise-and-fade.
    engine::TextMesh& AddLabelTemplate(const std::string& name) {
        engine::GameObject& go = Template(name);
        engine::TextMesh& text = go.AddComponent<engine::TextMesh>();
        go.AddComponent<game::IncomeTextAnimation>();
        return text;
    }

    // A floor template: a 4-deep ground, a walkable surface covering the exit and the
    // hatchery (unless walkable is false: then chickens stay where they are put), title and
    // income labels, an upgrade button, an emitter and a marker.
    game::Floor& AddFloorTemplate(bool walkable = true) {
        engine::GameObject& go = Template("Floor");
        game::Floor& floor = go.AddComponent<game::Floor>();
        if (walkable) {
            auto& surface = go.AddComponent<engine::NavSurface>();
            surface.SetCenter({7.5f, 0});
            surface.SetSize({30, 12});
        }
        engine::Transform* t = &go.GetTransform();
        scene->CreateObject("Ground", t).AddComponent<engine::SpriteRenderer>().SetSprite(&kGround);
        floor.LevelName = Child(t, "LevelName", {0, 0, -1}).AddComponent<engine::TextMesh>();
        floor.ProductivityText = Child(t, "Productivity", {0, 0, -2}).AddComponent<engine::TextMesh>();
        engine::GameObject& button = Child(t, "UpgradeButton", {1, 0, -1});
        button.AddComponent<engine::SpriteRenderer>();
        floor.UpgradeButton = button.AddComponent<game::SpriteButton>();
        floor.UpgradeButton->Interactable.SetValue(true);
        floor.Particles = Child(t, "Particles", {0, 0, -2}).AddComponent<engine::ParticleEmitter>();
        floor.UpgradeAvailableImage = Child(t, "UpgradeArrow", {0, 0, -1}).GetTransform();
        floor.ChickenTemplate = AddChickenTemplate();
        floor.HiveIncomeTextTemplate = AddLabelTemplate("HiveIncomeText");
        return floor;
    }

    // The floor manager with its buttons, labels, placeholder, the floor template and the
    // hatchery templates of the given thresholds (in that list order).
    game::FloorManager& AddFloorManager(const std::vector<int32_t>& hatcheryLevels = {1},
                                        bool walkable = true) {
        engine::GameObject& go = Object("FloorManager");
        manager = &go.AddComponent<game::FloorManager>();
        engine::Transform* t = &go.GetTransform();
        engine::GameObject& watch = Child(t, "WatchVideoButton", {-3, 0, 0});
        watch.AddComponent<engine::SpriteRenderer>();
        manager->WatchVideoButton = watch.AddComponent<game::SpriteButton>();
        manager->WatchVideoButton->Interactable.SetValue(true);
        manager->WatchVideoButtonText = Child(&watch.GetTransform(), "Text").AddComponent<engine::TextMesh>();
        engine::GameObject& buy = Child(t, "BuyNewFloorButton", {3, 0, 0});
        buy.AddComponent<engine::SpriteRenderer>();
        manager->BuyNewFloorButton = buy.AddComponent<game::SpriteButton>();
        manager->BuyNewFloorPrice = Child(&buy.GetTransform(), "Price").AddComponent<engine::TextMesh>();
        manager->EmptyFloor = Child(t, "EmptyFloor").GetTransform();
        manager->FloorTemplate = AddFloorTemplate(walkable);
        for (int32_t level : hatcheryLevels)
            manager->Hatcheries.emplace_back(AddHatcheryTemplate(level));
        return *manager;
    }

    // Everything a game session of floors needs: depot, player level, floor manager.
    void AddProduction(const std::vector<int32_t>& hatcheryLevels = {1}, bool walkable = true) {
        AddDepot();
        AddPlayerLevel();
        AddFloorManager(hatcheryLevels, walkable);
    }

    game::Floor& FloorAt(size_t i) { return *manager->Floors.at(i); }
    size_t ActiveChickens(game::Floor& floor) {
        size_t n = 0;
        for (const auto& c : floor.Chickens)
            if (c && c->GetGameObject().ActiveInHierarchy()) ++n;
        return n;
    }

    platform::HeadlessPlatform platform;
    sdk::RecordingAnalytics* analytics = nullptr;
    std::unique_ptr<engine::Scene> scene;
    game::GameController* controller = nullptr;
    game::Depot* depot = nullptr;
    game::PlayerLevel* player = nullptr;
    game::FloorManager* manager = nullptr;

private:
    engine::GameObject& Child(engine::Transform* parent, const std::string& name, engine::Vec3 local = {}) {
        engine::GameObject& go = scene->CreateObject(name, parent);
        go.GetTransform().SetLocalPosition(local);
        return go;
    }
};

} // namespace prodtest
