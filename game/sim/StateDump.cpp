/*
 * Builds one JSON object from the running game at the moment of the call. StateDump reads the
 * economy from the session's objects, egg and time counters from its sources, labels from the
 * drawn picture, and saved values from the store, while the helpers above it walk the scene for
 * controls and texts. The game controller, depot, floor manager and player level must exist when
 * it is called; most other objects are optional and give a zero, an empty string or false when
 * absent.
 */
#include "game/sim/StateDump.h"

#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/GameObject.h"
#include "engine/store/PreferencesStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/core/GameController.h"
#include "game/production/Chicken.h"
#include "game/production/Floor.h"
#include "game/production/FloorManager.h"
#include "game/production/Hatchery.h"
#include "game/scene/GameSession.h"
#include "game/selling/Depot.h"
#include "game/selling/PlayerLevel.h"
#include "game/selling/Truck.h"
#include "game/services/AdController.h"
#include "game/sim/ControlPath.h"
#include "game/sim/EventTally.h"
#include "game/ui/CrateFill.h"
#include "game/ui/OfflineIncomePopup.h"
#include "game/ui/SpriteButton.h"
#include "game/ui/UIPopup.h"
#include "sdk/ads/ScriptedAdNetwork.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <variant>
#include <vector>

namespace game::sim {

namespace {

using engine::Json;

// Climbs from the object to its root and puts each parent's name in front, giving
// `Root/Panel/Label`. Siblings with the same name get the same path.
std::string PathOf(const engine::GameObject& go) {
    std::string path = go.Name();
    for (const engine::Transform* t = go.GetTransform().Parent(); t; t = t->Parent())
        path = t->GetGameObject().Name() + "/" + path;
    return path;
}

// Gives `#rrggbbaa`, alpha last. Clamping keeps each channel to two digits, since a value above 1
// would otherwise need three; 0.5 becomes 127.5, rounds to 128 and prints as 80.
std::string Hex(engine::Color c) {
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return fmt::format("#{:02x}{:02x}{:02x}{:02x}", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

// An unset reference counts as not shown, so optional markers need no test at the call.
bool Shown(const engine::Ref<engine::Transform>& t) { return t && t->GetGameObject().ActiveInHierarchy(); }

const char* StateName(Chicken::State s) {
    switch (s) {
    case Chicken::State::Forward: return "forward";
    case Chicken::State::Backward: return "backward";
    case Chicken::State::Fill: return "fill";
    }
    // Reached only by a value outside the enum. Having no default case lets the compiler warn when
    // a new state is not handled.
    return "?";
}

// Every label shown on screen: its object, text, colour and place (pixels, origin top left).
Json Texts(GameSession& session, const engine::DrawList& picture) {
    Json out = Json::array();
    const float height = picture.Height();
    auto add = [&](const engine::GameObject& go, const std::string& text, engine::Color colour, engine::Vec2 at) {
        if (text.empty() || colour.a <= 0.001f) return;
        // Tests the label's single point, not its extent: a text whose point lies off the picture
        // is left out even if part of it would reach in.
        if (at.x < 0 || at.y < 0 || at.x > picture.Width() || at.y > height) return;
        // The point's y is counted from the bottom and the output's from the top, hence the flip:
        // on a picture 1000 high, 900 becomes 100.
        out.push_back({{"path", PathOf(go)}, {"text", text}, {"colour", Hex(colour)}, {"x", at.x}, {"y", height - at.y}});
    };
    // Both lists are filled across all roots and read only after the loop, which counts on each
    // call adding to the list rather than replacing it.
    std::vector<engine::Text*> ui;
    std::vector<engine::TextMesh*> world;
    for (engine::Transform* root : session.GetScene().Roots()) {
        root->GetGameObject().GetComponentsInChildren(ui, false);
        root->GetGameObject().GetComponentsInChildren(world, false);
    }
    for (auto* t : ui)
        if (auto at = ScreenPoint(t->GetGameObject())) add(t->GetGameObject(), t->GetText(), t->GetColor(), *at);
    for (auto* t : world)
        if (auto at = ScreenPoint(t->GetGameObject())) add(t->GetGameObject(), t->Text(), t->GetColor(), *at);
    return out;
}

// Interface buttons come first, then sprite buttons, with the same three fields, so a script need
// not know which kind it asks for. Entries carry the object's name without its path, so equal
// names appear more than once.
Json Controls(GameSession& session) {
    Json out = Json::array();
    std::vector<engine::Button*> buttons;
    std::vector<SpriteButton*> sprites;
    for (engine::Transform* root : session.GetScene().Roots()) {
        root->GetGameObject().GetComponentsInChildren(buttons, true);
        root->GetGameObject().GetComponentsInChildren(sprites, true);
    }
    for (auto* b : buttons)
        out.push_back({{"name", b->GetGameObject().Name()},
                       {"shown", b->GetGameObject().ActiveInHierarchy()},
                       {"interactable", b->Interactable()}});
    for (auto* b : sprites)
        out.push_back({{"name", b->GetGameObject().Name()},
                       {"shown", b->GetGameObject().ActiveInHierarchy()},
                       {"interactable", b->Interactable.Value()}});
    return out;
}

} // namespace

Json StateDump(const std::string& tag, const DumpSources& in) {
    Json j;
    // An untagged dump has no `tag` key at all, rather than an empty one.
    if (!tag.empty()) j["tag"] = tag;
    j["time"] = in.time;
    const auto& o = in.session.Objects();
    auto* gc = o.gameController.Get();
    auto* depot = o.depot.Get();
    auto* fm = o.floorManager.Get();
    auto* pl = o.playerLevel.Get();
    j["balance"] = gc->MoneyAmount();
    j["lifetimeEarnings"] = gc->LifetimeEarnings;
    j["superEggs"] = gc->SuperEggs.Value();
    j["superEggsAvailable"] = gc->SuperEggsAvailable();
    j["pricePerEgg"] = depot->GetPricePerOneEgg();

    Json floors = Json::array();
    Json floorMarkers = Json::array();
    for (auto& f : fm->Floors) {
        Hatchery* h = f->CurrentHatchery();
        Json chickens = Json::array();
        for (auto& c : f->Chickens) {
            // Empty slots are skipped here, while the `chickens` number below is the size of the
            // whole list, so it can exceed the number of entries in `chickenStates`.
            if (!c) continue;
            const engine::Vec3 p = c->GetTransform().Position();
            chickens.push_back({{"state", StateName(c->CurrentState)}, {"x", p.x}, {"z", p.z}, {"fill", c->FillProgress()}});
        }
        floors.push_back({{"stage", f->Stage},
                          {"level", f->Level},
                          {"chickens", static_cast<int>(f->Chickens.size())},
                          {"hatchery", h ? h->Level : 0},
                          {"honeyPerSecond", f->CalculateHoneyPerSecond()},
                          {"upgradeMarker", Shown(f->UpgradeAvailableImage)},
                          {"chickenStates", std::move(chickens)}});
        // Kept a second time in floor order, because `upgradeMarkers` near the end lists the
        // markers on their own.
        floorMarkers.push_back(Shown(f->UpgradeAvailableImage));
    }
    j["floors"] = std::move(floors);

    double onRoad = 0;
    int trucks = 0;
    Json loads = Json::array();
    // Only active trucks count as on the road; the others are idle members of the pool. Two active
    // trucks carrying 30 and 12 give loads [30, 12], two trucks and 42 eggs.
    for (auto& t : depot->Trucks())
        if (t && t->GetGameObject().ActiveSelf()) {
            loads.push_back(t->Amount);
            onRoad += t->Amount;
            ++trucks;
        }
    j["depot"] = {{"level", depot->Level},
                  {"amount", depot->Amount},
                  {"loads", std::move(loads)},
                  {"trucksOnRoad", trucks},
                  {"eggsOnRoad", onRoad},
                  {"truckRateFactor", depot->SpeedMultiplier},
                  {"upgradeMarker", Shown(depot->UpgradeAvailableImage)}};
    // Pools never shrink; a long run shows whether they stay bounded.
    j["pools"] = {{"trucks", depot->Trucks().size()}, {"sceneObjects", in.session.GetScene().ObjectCount()}};
    // Eggs present at the start count as produced: 100 at the start and 50 added give 150. The
    // depot and road amounts are repeated beside this and the sold count so that a script can
    // compare them at one level.
    j["eggsProduced"] = in.eggsAtStart + in.eggsAdded;
    j["eggsSold"] = in.eggsSold;
    j["eggsInDepot"] = depot->Amount;
    j["eggsOnRoad"] = onRoad;
    j["playerLevel"] = {{"level", pl->CurrentLevel}, {"total", pl->TotalSoldAmount}};
    UIPopup* open = UIPopup::CurrentOpen();
    // The key is present with an empty string when no popup is open, so a script can test for that
    // directly.
    j["popup"] = open ? open->GetGameObject().Name() : std::string();
    j["rewardVideoAvailable"] = AdController::RewardVideoAvailable().Value();
    j["cameraZ"] = engine::Camera::Main()->GetTransform().Position().z;
    j["controls"] = Controls(in.session);

    Json labels = Json::array();
    std::string previous;
    for (const auto& t : in.picture.VisibleTexts()) {
        // Only neighbours are compared: `5`, `5`, `7`, `5` gives `5`, `7`, `5`. Two separate
        // labels drawn one after the other with equal text also become one entry.
        if (t.text == previous) continue; // a text's shadow or outline is drawn as a copy
        labels.push_back(t.text);
        previous = t.text;
    }
    j["labels"] = std::move(labels);

    Json store = Json::object();
    Json typed = Json::object();
    in.store.ForEach([&](std::string_view key, const engine::PreferenceValue& value) {
        std::visit(
            [&](auto v) {
                using V = decltype(v);
                // The lambda takes its value by copy, so V is the plain type with no reference to
                // strip. Whatever is neither bool nor double is named `int`, so a new kind of
                // stored value needs its own case here.
                const char* type = std::is_same_v<V, bool> ? "bool" : std::is_same_v<V, double> ? "double" : "int";
                store[std::string(key)] = v;
                // The plain `store` map holds bare values; this one adds the type, which a JSON
                // number does not state clearly by itself.
                typed[std::string(key)] = {{"type", type}, {"value", v}};
            },
            value);
    });
    j["store"] = std::move(store);
    Json backups = Json::array();
    for (const engine::SaveHistory::Entry& entry : in.store.History().List()) backups.push_back(entry.name);
    j["backups"] = std::move(backups);

    // What the player sees beyond the controls and labels.
    j["storeTyped"] = std::move(typed);
    j["texts"] = Texts(in.session, in.picture);
    j["levelBar"] = {{"fill", pl->Progress ? pl->Progress->FillAmount() : 0.0f}};
    // Without this popup in the scene the whole `offlinePopup` key is missing, unlike the parts
    // inside it, which fall back to an empty text or a zero fill.
    if (auto* offline = o.offlineIncomePopup.Get()) {
        const CrateFill* crate = offline->CrateFill.Get();
        j["offlinePopup"] = {{"shown", offline->GetGameObject().ActiveInHierarchy()},
                             {"amount", offline->IncomeAmount},
                             {"amountText", offline->AmountText ? offline->AmountText->GetText() : std::string()},
                             {"crateFill", crate && crate->Fill ? crate->Fill->FillAmount() : 0.0f}};
    }
    j["upgradeMarkers"] = {{"depot", Shown(depot->UpgradeAvailableImage)}, {"floors", std::move(floorMarkers)}};
    // `placeholder` is written even without an empty-floor object, as not shown and at z 0, so
    // `shown` must be read before `z` means anything.
    const bool placeholderShown = fm->EmptyFloor && fm->EmptyFloor->GetGameObject().ActiveInHierarchy();
    j["placeholder"] = {{"shown", placeholderShown},
                        {"z", fm->EmptyFloor ? fm->EmptyFloor->Position().z : 0.0f}};
    j["floorManagerHeight"] = fm->Height();
    j["interstitialsShown"] = in.ads.InterstitialShowCount();
    j["rewardedShown"] = in.ads.Rewarded().ShowCount();
    Json counts = Json::object();
    for (const auto& [id, count] : in.analytics.Counts()) counts[id] = count;
    j["analyticsCounts"] = std::move(counts);
    Json recent = Json::array();
    for (const auto& e : in.analytics.TakeRecent()) {
        Json event = {{"id", e.id}};
        // An event without a value gets no `value` key, which keeps it apart from an event whose
        // value is 0.
        if (e.value) event["value"] = *e.value;
        recent.push_back(std::move(event));
    }
    j["analyticsEvents"] = std::move(recent);
    return j;
}

} // namespace game::sim
