/*
 * Runs a text script against the headless game, one command per line, and collects JSON dumps of
 * its state. Run() first checks the script as a whole and only then executes it, so a mistyped
 * command stops it before a game exists. `start` builds platform, store, backend, ad network and
 * session in that order; later commands drive the game through input, engine and ad calls.
 * Commands that step the engine do so through Frame(), which keeps engine, server clock, scripted
 * ads and plot moving together. Execute() relies on Run() for the argument counts.
 */
#include "platform/headless/ScenarioRunner.h"

#include "engine/app/Locale.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/loop/Scheduler.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRenderer.h"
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
#include "game/ui/SpriteButton.h"
#include "game/ui/UIPopup.h"
#include "platform/headless/Autoplayer.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/Json.h"
#include "platform/headless/RunPlot.h"
#include "sdk/ads/ScriptedAdNetwork.h"
#include "sdk/backend/ScriptedBackend.h"

#include <cmath>
#include <iostream>
#include <optional>
#include <sstream>
#include <variant>

namespace platform {

namespace {

using engine::GameObject;

// One parsed script line; `line` is its 1-based number for error messages, and 0 marks the start
// that a restart issues itself.
struct Command {
    int line = 0;
    std::string verb;
    std::vector<std::string> args;
};

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// True only when the entire word is one finite number: `1e3` passes, while `12abc`, `+5` and `inf`
// are refused. std::from_chars ignores the locale, so scripts use a point whatever
// `locale-decimal` sets.
bool ParseNumber(const std::string& s, double& out) {
    const char* b = s.data();
    auto r = std::from_chars(b, b + s.size(), out);
    return r.ec == std::errc() && r.ptr == b + s.size() && std::isfinite(out);
}

// Commands and how many arguments each takes (min, max); -1 = any.
struct Verb {
    const char* name;
    int min, max;
    bool beforeStart; // only before `start`
};
// A new command needs a row here, a branch in Execute() and, when it takes numbers, a check in
// Run(), because Execute() does not test what it parses.
constexpr Verb kVerbs[] = {
    {"set", 3, 3, true},       {"backend", 1, 2, true},  {"locale-decimal", 1, 1, true}, {"seed", 1, 1, true},
    {"start", 0, 0, true},     {"fps", 1, 1, false},     {"advance", 1, 1, false},       {"click", 1, 1, false},
    {"hold", 2, 2, false},     {"tap", 2, 2, false},     {"drag", 1, 2, false},          {"fling", 1, 1, false},
    {"camera", 1, 1, false},   {"pause", 0, 0, false},   {"resume", 0, 0, false},        {"focus", 0, 0, false},
    {"unfocus", 0, 0, false},  {"quit", 0, 0, false},    {"away", 1, 1, false},          {"ads", 2, 2, false},
    {"dump", 0, 1, false},     {"autoplay", 1, 3, false}, {"restart", 0, 0, false},
};

const Verb* FindVerb(const std::string& v) {
    for (const Verb& verb : kVerbs)
        if (v == verb.name) return &verb;
    return nullptr;
}

} // namespace

// The state behind one runner. Members are destroyed in reverse order of declaration, so the
// session goes before the ads and backend it was given, and the platform with the engine goes
// after them; keep that order when adding members.
struct ScenarioRunner::Impl {
    Options options;
    std::unique_ptr<HeadlessPlatform> platform;
    std::unique_ptr<sdk::ScriptedBackend> backend;
    std::shared_ptr<sdk::ScriptedAdNetwork> ads;
    std::unique_ptr<game::GameSession> session;
    std::unique_ptr<RunPlot> plot;
    float frameDelta = 1.0f / 60.0f;
    uint64_t seed = 1;
    bool adsAuto = false;
    std::string backendMode = "ok";
    std::string backendMessage;
    // In seconds; Start() converts it to milliseconds, and a restart stores the server clock here
    // so that its time continues.
    double backendStart = 1704067200.0;
    // Game time over all frames so far; a restart does not set it back, so dumps and plot keep one
    // time line.
    double simSeconds = 0;
    // Conservation of eggs across a run: what the depot received plus what it held at start.
    double eggsSold = 0;
    double eggsAtStart = 0;
    double addedAtStart = 0;
    engine::Subscription soldSubscription, resetSubscription;
    // Totals at the last AutoAds() call, so that a load or show already counted is not answered
    // again.
    size_t seenRewardedLoads = 0, seenRewardedShows = 0;
    std::vector<std::string> dumps;
    std::vector<std::tuple<std::string, std::string, std::string>> presets; // type, key, value

    engine::Engine& Engine() { return platform->GetEngine(); }

    void Fail(const Command& c, const std::string& message) {
        throw std::runtime_error("line " + std::to_string(c.line) + ": " + message);
    }

    // The order matters. The backend needs the engine's queue, so the platform comes first; the
    // presets go into the store before the session is built, so that the game can find them when
    // it starts; Hook() comes last as it needs the session's objects.
    void Start(const Command& c) {
        if (session) Fail(c, "the game is already running");
        HeadlessPlatform::Options o;
        o.seed = seed;
        platform = std::make_unique<HeadlessPlatform>(o);
        auto& store = platform->Store();
        for (auto& [type, key, value] : presets) {
            double number = 0;
            ParseNumber(value, number);
            if (type == "int") store.SetInt(key, static_cast<int32_t>(number));
            else if (type == "double") store.SetDouble(key, number);
            else store.SetBool(key, value == "true");
        }
        backend = std::make_unique<sdk::ScriptedBackend>(Engine().Queue());
        backend->SetTime(sdk::ServerTime(std::chrono::milliseconds(static_cast<int64_t>(backendStart * 1000))));
        // Set before the session exists, so a login made while the game starts already meets the
        // chosen mode.
        if (backendMode == "fail") backend->FailLogins(backendMessage.empty() ? "login refused" : backendMessage);
        else if (backendMode == "never") backend->IgnoreLogins();
        ads = std::make_shared<sdk::ScriptedAdNetwork>();
        game::GameSession::Options so;
        so.ads = ads;
        so.backend = backend.get();
        session = std::make_unique<game::GameSession>(Engine(), so);
        Hook();
    }

    // Starts the egg bookkeeping: it notes what the depot holds and has taken in so far, then adds
    // up each sale. Dump() derives the eggs produced from these baselines.
    void Hook() {
        auto* gc = session->Objects().gameController.Get();
        auto* depot = session->Objects().depot.Get();
        eggsSold = 0;
        eggsAtStart = depot ? depot->Amount : 0;
        addedAtStart = depot ? depot->EggsAdded() : 0;
        soldSubscription = gc->OnEggsSold.Subscribe([this](double n) { eggsSold += n; });
        // A prestige reset throws away the depot and the trucks on the road: count afresh.
        resetSubscription = gc->OnGameReset.Subscribe([this] {
            Engine().GetScheduler().NextFrame([this] { Rebase(); }).Release();
        });
    }

    // Looks the depot up anew instead of keeping a pointer from Hook(), and sets sales back to
    // zero together with both baselines, so that the figures in a dump refer to the same stretch
    // of play.
    void Rebase() {
        auto* depot = session->Objects().depot.Get();
        eggsSold = 0;
        eggsAtStart = depot ? depot->Amount : 0;
        addedAtStart = depot ? depot->EggsAdded() : 0;
    }

    // One step of everything that has a clock. The ads and the plot come after the tick, so they
    // see what the game did in this frame. The server clock moves in whole milliseconds, so a
    // frame of 1/60 s counts as 17.
    void Frame() {
        Engine().Tick(frameDelta);
        simSeconds += frameDelta;
        if (backend) backend->AdvanceTime(std::chrono::milliseconds(static_cast<int64_t>(std::llround(frameDelta * 1000))));
        if (adsAuto) AutoAds();
        if (plot) plot->Sample(simSeconds, *session);
    }

    void Advance(double seconds) {
        int frames = static_cast<int>(std::lround(seconds / frameDelta));
        for (int i = 0; i < frames; ++i) Frame();
    }

    // Ads that fill at once and videos watched to the end, for long unattended runs.
    void AutoAds() {
        auto& rewarded = ads->Rewarded();
        // Read before WatchToEnd(), so a load that the game requests in response to it still
        // counts as new in the next frame.
        size_t loads = rewarded.Loads().size();
        if (loads > seenRewardedLoads && !rewarded.IsLoaded()) rewarded.FinishLoad();
        seenRewardedLoads = loads;
        size_t shows = static_cast<size_t>(rewarded.ShowCount());
        if (shows > seenRewardedShows) rewarded.WatchToEnd();
        seenRewardedShows = shows;
        if (ads->InterstitialCount() > 0) {
            auto& last = ads->LastInterstitial();
            if (!last.IsDestroyed() && !last.IsLoaded() && last.ShowCount() == 0 && !last.Loads().empty()) last.FinishLoad();
            // Shown and loaded: it is opened and closed in the same frame, so a long run does not
            // wait on it.
            if (last.ShowCount() > 0 && !last.IsDestroyed() && last.IsLoaded()) {
                last.Open();
                last.Close();
            }
        }
    }

    // Turns a script name into an object or fails the command. `Floor#2/Buy` takes the second
    // entry of Floors and looks for `Buy` below it; `Floor#2` alone is the floor's own object;
    // other names are searched in the scene.
    GameObject* FindControl(const Command& c, const std::string& path) {
        engine::Scene& scene = session->GetScene();
        // "Floor#N/Child" addresses the N-th floor (1-based) of the floor manager.
        GameObject* base = nullptr;
        std::string rest = path;
        if (path.rfind("Floor#", 0) == 0) {
            size_t slash = path.find('/');
            std::string index = path.substr(6, slash == std::string::npos ? std::string::npos : slash - 6);
            double n = 0;
            if (!ParseNumber(index, n)) Fail(c, "bad floor number in " + path);
            auto* fm = session->Objects().floorManager.Get();
            if (!fm || n < 1 || n > fm->Floors.size()) Fail(c, "no floor " + index);
            base = &fm->Floors[static_cast<size_t>(n) - 1]->GetGameObject();
            rest = slash == std::string::npos ? "" : path.substr(slash + 1);
            if (rest.empty()) return base;
        }
        if (base) {
            engine::Transform* t = base->GetTransform().Find(rest);
            if (!t) Fail(c, "no control " + path);
            return &t->GetGameObject();
        }
        GameObject* go = scene.Find(rest);
        if (!go) Fail(c, "no active control named " + path);
        return go;
    }

    // The centre of a control in screen pixels. An interface control has its rectangle in canvas
    // units, so a centre of 270, 480 at scale 2 gives 540, 960. An object without a RectTransform
    // is projected by the main camera and must land on the screen, because a press outside would
    // miss it.
    engine::Vec2 ScreenPoint(const Command& c, GameObject& go) {
        if (auto* rt = go.GetComponent<engine::RectTransform>()) {
            engine::Rect r = rt->CanvasRect();
            float s = rt->CanvasScale();
            return {r.Center().x * s, r.Center().y * s};
        }
        engine::Camera* cam = engine::Camera::Main();
        if (!cam) Fail(c, "no camera");
        engine::Vec2 p = cam->WorldToScreenPoint(go.GetTransform().Position());
        auto& app = Engine().App();
        if (p.x < 0 || p.y < 0 || p.x > app.screenWidth || p.y > app.screenHeight)
            Fail(c, go.Name() + " is not on screen (use `camera Z` to scroll)");
        return p;
    }

    // Presses a control as a player would, and fails before any input is sent if something else
    // would get the press. With a hold, frames run between press and release; a plain click has
    // both before the one frame at the end.
    void Click(const Command& c, const std::string& name, double holdSeconds) {
        GameObject* go = FindControl(c, name);
        engine::Vec2 p = ScreenPoint(c, *go);
        bool worldHit;
        engine::Vec3 worldPoint;
        GameObject* hit = Engine().Events().RaycastAll(session->GetScene(), p, worldHit, worldPoint);
        bool reaches = false;
        // Walks up from the hit object, so a label or icon inside the control counts as the
        // control.
        for (GameObject* h = hit; h; h = h->GetTransform().Parent() ? &h->GetTransform().Parent()->GetGameObject() : nullptr)
            if (h == go) reaches = true;
        if (!reaches) Fail(c, name + " is covered by " + (hit ? hit->Name() : std::string("nothing")));
        auto& input = Engine().GetInput();
        input.PointerDown(0, p);
        if (holdSeconds > 0) Advance(holdSeconds);
        input.PointerUp(0, p);
        Frame();
    }

    // Taps the ground point (x, 0, z) without the checks of Click(): whatever lies under it on the
    // screen gets the press.
    void Tap(double x, double z) {
        engine::Camera* cam = engine::Camera::Main();
        engine::Vec2 p = cam->WorldToScreenPoint({static_cast<float>(x), 0, static_cast<float>(z)});
        auto& input = Engine().GetInput();
        input.PointerDown(0, p);
        input.PointerUp(0, p);
        Frame();
    }

    // Drags vertically from the middle of the width at 40% of the height; positive pixels go up.
    // On a 1080 x 1920 screen `drag 300` goes from (540, 768) to (540, 1068) in 10 moves, and with
    // the frames for press and release that takes 12 frames.
    void Drag(double pixels, int frames) {
        auto& app = Engine().App();
        engine::Vec2 from{app.screenWidth / 2.0f, app.screenHeight * 0.4f};
        engine::Vec2 to{from.x, from.y + static_cast<float>(pixels)};
        auto& input = Engine().GetInput();
        input.PointerDown(0, from);
        Frame();
        for (int i = 1; i <= frames; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(frames);
            input.PointerMove(0, {from.x, from.y + (to.y - from.y) * t});
            Frame();
        }
        input.PointerUp(0, to);
        Frame();
    }

    // Plays the ad network's part by hand. The rewarded and interstitial actions are followed by a
    // frame so that the game can react; `ads auto` only sets the flag that Frame() reads.
    void Ads(const Command& c, const std::string& which, const std::string& what) {
        if (which == "auto") {
            adsAuto = what == "on";
            if (what != "on" && what != "off") Fail(c, "ads auto takes on or off");
            return;
        }
        if (which == "rewarded") {
            auto& r = ads->Rewarded();
            if (what == "load") r.FinishLoad();
            else if (what == "fail") r.FailLoad("No fill");
            else if (what == "open") r.Open();
            else if (what == "reward") r.GrantReward();
            else if (what == "close") r.Close();
            else if (what == "watch") r.WatchToEnd();
            else if (what == "closeearly") r.CloseEarly();
            else Fail(c, "unknown rewarded action " + what);
        } else if (which == "interstitial") {
            if (ads->InterstitialCount() == 0) Fail(c, "no interstitial has been requested");
            auto& i = ads->LastInterstitial();
            if (what == "load") i.FinishLoad();
            else if (what == "fail") i.FailLoad("No fill");
            else if (what == "open") i.Open();
            else if (what == "close") i.Close();
            else Fail(c, "unknown interstitial action " + what);
        } else {
            Fail(c, "ads takes rewarded, interstitial or auto");
        }
        Frame();
    }

    // Writes the state as one line of JSON without stepping the game, so two dumps in a row show
    // the same moment. The controller, depot, floor manager, player level and a main camera must
    // exist.
    std::string Dump(const std::string& tag) {
        Json j;
        j.Begin('{');
        if (!tag.empty()) j.Field("tag", tag);
        j.Field("time", simSeconds);
        auto& o = session->Objects();
        auto* gc = o.gameController.Get();
        auto* depot = o.depot.Get();
        auto* fm = o.floorManager.Get();
        auto* pl = o.playerLevel.Get();
        j.Field("balance", gc->MoneyAmount());
        j.Field("lifetimeEarnings", gc->LifetimeEarnings);
        j.Field("superEggs", gc->SuperEggs.Value());
        j.Field("superEggsAvailable", gc->SuperEggsAvailable());
        j.Field("pricePerEgg", depot->GetPricePerOneEgg());
        j.Key("floors").Begin('[');
        for (auto& f : fm->Floors) {
            j.Begin('{');
            j.Field("stage", f->Stage).Field("level", f->Level).Field("chickens", static_cast<int>(f->Chickens.size()));
            game::Hatchery* h = f->CurrentHatchery();
            j.Field("hatchery", h ? h->Level : 0);
            j.Field("honeyPerSecond", f->CalculateHoneyPerSecond());
            j.End('}');
        }
        j.End(']');
        double onRoad = 0;
        int trucks = 0;
        j.Key("depot").Begin('{');
        j.Field("level", depot->Level).Field("amount", depot->Amount);
        j.Key("loads").Begin('[');
        for (auto& t : depot->Trucks())
            if (t && t->GetGameObject().ActiveSelf()) {
                j.Value(t->Amount);
                onRoad += t->Amount;
                ++trucks;
            }
        j.End(']');
        j.Field("trucksOnRoad", trucks);
        j.Field("eggsOnRoad", onRoad);
        j.End('}');
        // What the depot held at the baseline plus what it took in since. With 50 held and the
        // total going from 200 to 320, that is 170, to be compared with the eggs sold, on the road
        // and in the depot, such as 90 + 30 + 50.
        double produced = eggsAtStart + (depot->EggsAdded() - addedAtStart);
        j.Field("eggsProduced", produced);
        j.Field("eggsSold", eggsSold);
        j.Field("eggsInDepot", depot->Amount);
        j.Field("eggsOnRoad", onRoad);
        j.Key("playerLevel").Begin('{');
        j.Field("level", pl->CurrentLevel).Field("total", pl->TotalSoldAmount);
        j.End('}');
        game::UIPopup* open = game::UIPopup::CurrentOpen();
        j.Field("popup", open ? open->GetGameObject().Name() : std::string());
        j.Field("rewardVideoAvailable", game::AdController::RewardVideoAvailable().Value());
        j.Field("cameraZ", engine::Camera::Main()->GetTransform().Position().z);
        // Controls: interface buttons and world sprite buttons.
        j.Key("controls").Begin('[');
        std::vector<engine::Button*> buttons;
        std::vector<game::SpriteButton*> sprites;
        for (engine::Transform* root : session->GetScene().Roots()) {
            root->GetGameObject().GetComponentsInChildren(buttons, true);
            root->GetGameObject().GetComponentsInChildren(sprites, true);
        }
        for (auto* b : buttons)
            j.Begin('{').Field("name", b->GetGameObject().Name()).Field("shown", b->GetGameObject().ActiveInHierarchy())
                .Field("interactable", b->Interactable()).End('}');
        for (auto* b : sprites)
            j.Begin('{').Field("name", b->GetGameObject().Name()).Field("shown", b->GetGameObject().ActiveInHierarchy())
                .Field("interactable", b->Interactable.Value()).End('}');
        j.End(']');
        j.Key("labels").Begin('[');
        // Drawn afresh, so that the labels match the state at this moment and not an earlier draw.
        const engine::DrawList& list = platform->Draw();
        // Only neighbours are compared, so the same text drawn in two places far apart in the list
        // still appears twice.
        std::string previous;
        for (const auto& t : list.VisibleTexts()) {
            if (t.text == previous) continue; // a text's shadow or outline is drawn as a copy
            j.Value(t.text);
            previous = t.text;
        }
        j.End(']');
        j.Key("store").Begin('{');
        platform->Store().ForEach([&](std::string_view key, const auto& value) {
            j.Key(key);
            std::visit([&](auto v) {
                using V = decltype(v);
                if constexpr (std::is_same_v<V, bool>) j.Value(v);
                else j.Value(static_cast<double>(v));
            }, value);
        });
        j.End('}');
        j.End('}');
        return j.Text();
    }

    // Carries out one command. The branches above the session test work without a game; those
    // below it need one. Commands such as `advance`, `hold` and `tap` get here only with arguments
    // that Run() found to be numbers.
    void Execute(const Command& c) {
        const auto& a = c.args;
        double n = 0, m = 0;
        if (c.verb == "set") presets.emplace_back(a[0], a[1], a[2]);
        else if (c.verb == "backend") {
            backendMode = a[0];
            if (a[0] == "time") ParseNumber(a[1], backendStart), backendMode = "ok";
            else if (a.size() > 1) backendMessage = a[1];
        } else if (c.verb == "locale-decimal") engine::CurrentLocale().decimalSeparator = a[0][0];
        else if (c.verb == "seed") ParseNumber(a[0], n), seed = static_cast<uint64_t>(n);
        else if (c.verb == "start") Start(c);
        else if (!session) Fail(c, "`" + c.verb + "` needs a running game (use `start` first)");
        else if (c.verb == "fps") ParseNumber(a[0], n), frameDelta = static_cast<float>(1.0 / n);
        else if (c.verb == "advance") ParseNumber(a[0], n), Advance(n);
        else if (c.verb == "click") Click(c, a[0], 0);
        else if (c.verb == "hold") ParseNumber(a[1], n), Click(c, a[0], n);
        else if (c.verb == "tap") ParseNumber(a[0], n), ParseNumber(a[1], m), Tap(n, m);
        else if (c.verb == "drag") {
            ParseNumber(a[0], n);
            if (a.size() > 1) ParseNumber(a[1], m);
            // Ten moves by default; `fling` covers its distance in three, so the pointer moves
            // faster up to the release.
            Drag(n, a.size() > 1 ? static_cast<int>(m) : 10);
        } else if (c.verb == "fling") ParseNumber(a[0], n), Drag(n, 3);
        else if (c.verb == "camera") {
            ParseNumber(a[0], n);
            // Moves the camera along z only and then runs a frame, so that the next command meets
            // the game with the new view.
            auto& t = engine::Camera::Main()->GetTransform();
            engine::Vec3 p = t.Position();
            t.SetPosition({p.x, p.y, static_cast<float>(n)});
            Frame();
        } else if (c.verb == "pause") Engine().NotifyPause(true);
        else if (c.verb == "resume") Engine().NotifyPause(false);
        else if (c.verb == "focus") Engine().NotifyFocus(true);
        else if (c.verb == "unfocus") Engine().NotifyFocus(false);
        else if (c.verb == "quit") Engine().NotifyQuit();
        else if (c.verb == "away") {
            // The app goes to the background for a while: pause, the clock moves on, resume.
            ParseNumber(a[0], n);
            // No frame runs in between, so game time stands still while the server clock jumps:
            // `away 3600` adds 3,600,000 ms.
            Engine().NotifyPause(true);
            backend->AdvanceTime(std::chrono::milliseconds(static_cast<int64_t>(n * 1000)));
            Engine().NotifyPause(false);
        } else if (c.verb == "restart") {
            // The app is closed (quit) and started again on the same store.
            Engine().NotifyQuit();
            // Comes after the quit notice, so anything the game stores on quitting is there when
            // the store is copied.
            RestartOnSameStore();
        } else if (c.verb == "ads") Ads(c, a[0], a[1]);
        else if (c.verb == "dump") {
            dumps.push_back(Dump(a.empty() ? "" : a[0]));
            if (options.echoDumps) std::cout << dumps.back() << '\n' << std::flush;
        } else if (c.verb == "autoplay") {
            ParseNumber(a[0], n);
            double every = 0;
            if (a.size() == 3 && a[1] == "dump-every") ParseNumber(a[2], every);
            Autoplayer player(*session);
            // With `dump-every 60` the first dump comes once t reaches 60 and the next at 120; -1
            // means no dumps.
            double nextDump = every > 0 ? every : -1;
            for (double t = 0; t < n; t += frameDelta) {
                player.Step(frameDelta);
                Frame();
                if (nextDump > 0 && t >= nextDump) {
                    dumps.push_back(Dump("autoplay"));
                    if (options.echoDumps) std::cout << dumps.back() << '\n' << std::flush;
                    nextDump += every;
                }
            }
        }
    }

    // Turns the store into presets, tears the game down and lets Start() build it again. The
    // backend mode, the frame rate and the `ads auto` setting stay as the script left them.
    void RestartOnSameStore() {
        // Keep the store's contents and the server clock; everything else starts afresh.
        std::vector<std::tuple<std::string, std::string, std::string>> saved;
        platform->Store().ForEach([&](std::string_view key, const auto& value) {
            std::visit([&](auto v) {
                using V = decltype(v);
                if constexpr (std::is_same_v<V, bool>) saved.emplace_back("bool", std::string(key), v ? "true" : "false");
                else if constexpr (std::is_same_v<V, double>) {
                    char buf[40];
                    // The shortest form that reads back exactly, so a double survives the trip
                    // through text; std::to_string could lose digits.
                    auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
                    saved.emplace_back("double", std::string(key), std::string(buf, end));
                } else saved.emplace_back("int", std::string(key), std::to_string(v));
            }, value);
        });
        double clock = static_cast<double>(backend->Time().time_since_epoch().count()) / 1000.0;
        // Taken down in the reverse of the order Start() builds in: subscriptions first, as they
        // belong to the session's events, and the platform last, as its engine serves the session
        // and the backend.
        soldSubscription.Dispose();
        resetSubscription.Dispose();
        session.reset();
        ads.reset();
        backend.reset();
        platform.reset();
        // Replaces the presets of the script; writing those again would undo what the game has
        // saved since.
        presets = saved;
        backendStart = clock;
        Command start{0, "start", {}};
        Start(start);
    }
};

ScenarioRunner::ScenarioRunner() : ScenarioRunner(Options{}) {}
ScenarioRunner::ScenarioRunner(Options options) : m_impl(std::make_unique<Impl>()) {
    m_impl->options = std::move(options);
}
// Lets go of the subscriptions and the session by hand while ads, backend and platform are alive;
// the member order then releases those three.
ScenarioRunner::~ScenarioRunner() {
    if (m_impl) {
        m_impl->soldSubscription.Dispose();
        m_impl->resetSubscription.Dispose();
        m_impl->session.reset();
    }
}

// Checks the lines, then runs them. The first bad line or failing command ends the run and is
// reported in the result; dumps made before a failing command are still returned, and the plot, if
// one was asked for, is still attempted.
ScenarioRunner::Result ScenarioRunner::Run(const std::string& script) {
    Result result;
    // Check the whole script first, so that nothing runs when a line is wrong.
    std::vector<Command> commands;
    std::istringstream in(script);
    std::string line;
    int number = 0;
    bool started = false;
    while (std::getline(in, line)) {
        // Counts blank and comment lines too, so the numbers match the script as written.
        ++number;
        // A comment starts with '#' at the start of a line or after a space ("Floor#2" is a name).
        for (size_t i = 0; i < line.size(); ++i)
            if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
                line.resize(i);
                break;
            }
        auto words = Split(line);
        if (words.empty()) continue;
        Command c{number, words[0], {words.begin() + 1, words.end()}};
        const Verb* verb = FindVerb(c.verb);
        auto error = [&](const std::string& m) {
            result.ok = false;
            result.error = "line " + std::to_string(number) + ": " + m;
        };
        if (!verb) {
            error("unknown command `" + c.verb + "`");
            return result;
        }
        int argc = static_cast<int>(c.args.size());
        if (argc < verb->min || (verb->max >= 0 && argc > verb->max)) {
            error("`" + c.verb + "` takes " + std::to_string(verb->min) +
                  (verb->max != verb->min ? " to " + std::to_string(verb->max) : "") + " argument(s)");
            return result;
        }
        if (verb->beforeStart && started && c.verb != "start") {
            error("`" + c.verb + "` must come before `start`");
            return result;
        }
        if (c.verb == "start") {
            if (started) {
                error("the game is already started");
                return result;
            }
            started = true;
        }
        if (c.verb == "set" && c.args[0] != "int" && c.args[0] != "double" && c.args[0] != "bool") {
            error("`set` takes a type: int, double or bool");
            return result;
        }
        // Numeric arguments.
        auto needNumber = [&](size_t i) {
            double v;
            // An argument that is absent passes, since the count was checked above: `drag 300`
            // leaves its frame count out.
            if (i < c.args.size() && !ParseNumber(c.args[i], v)) {
                error("`" + c.args[i] + "` is not a number");
                return false;
            }
            return true;
        };
        bool ok = true;
        if (c.verb == "set" && c.args[0] != "bool") ok = needNumber(2);
        if (c.verb == "set" && c.args[0] == "bool" && c.args[2] != "true" && c.args[2] != "false") {
            error("a bool is true or false");
            return result;
        }
        if (c.verb == "fps" || c.verb == "advance" || c.verb == "fling" || c.verb == "camera" || c.verb == "away" ||
            c.verb == "seed" || c.verb == "autoplay")
            ok = ok && needNumber(0);
        if (c.verb == "hold") ok = ok && needNumber(1);
        if (c.verb == "tap") ok = ok && needNumber(0) && needNumber(1);
        if (c.verb == "drag") ok = ok && needNumber(0) && needNumber(1);
        if (c.verb == "fps") {
            double v;
            ParseNumber(c.args[0], v);
            // The frame length is 1 divided by this number, so zero must not get through.
            if (v <= 0 || v > 1000) {
                error("the frame rate must be between 1 and 1000");
                return result;
            }
        }
        if (!ok) return result;
        commands.push_back(std::move(c));
    }
    // Made before the first command, because Frame() samples into it from the first frame on.
    if (!m_impl->options.plotFile.empty()) m_impl->plot = std::make_unique<RunPlot>(m_impl->options.plotFile);
    try {
        for (const Command& c : commands) m_impl->Execute(c);
    } catch (const std::exception& e) {
        result.ok = false;
        result.error = e.what();
    }
    if (m_impl->plot) m_impl->plot->Write();
    result.dumps = m_impl->dumps;
    return result;
}

} // namespace platform
