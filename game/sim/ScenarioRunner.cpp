/*
 * Plays a script of commands against a real game session on the headless platform, with a scripted
 * backend, scripted ads and a store in memory. Run parses the text and hands the commands in turn
 * to Execute; some only change settings that wait for the next Start, others act on the session at
 * once. Game time passes only through Frame, which moves the engine, the scripted clock, the
 * automatic ads and the plot together. A command that cannot be carried out throws, which ends the
 * script and becomes the result's error.
 */
#include "game/sim/ScenarioRunner.h"

#include "engine/app/Locale.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/loop/Scheduler.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/scene/GameObject.h"
#include "engine/store/MemoryStorage.h"
#include "engine/store/PreferencesStore.h"
#include "game/core/GameController.h"
#include "game/scene/GameSession.h"
#include "game/selling/Depot.h"
#include "game/sim/AutoAds.h"
#include "game/sim/Autoplayer.h"
#include "game/sim/ControlPath.h"
#include "game/sim/EventTally.h"
#include "game/sim/RunPlot.h"
#include "game/sim/Script.h"
#include "game/sim/StateDump.h"
#include "sdk/ads/ScriptedAdNetwork.h"
#include "sdk/analytics/Analytics.h"
#include "sdk/backend/ScriptedBackend.h"

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <utility>

namespace game::sim {

namespace {

using engine::GameObject;

// What the game runs on here: an engine stepped by hand and a store in memory.
struct Host {
    engine::Engine engine;
    engine::PreferencesStore store;
    engine::DrawList picture;

    // Sets the screen, platform, device id and seed before any session exists, and loads the store
    // before the engine is given it.
    Host(std::uint64_t seed, std::shared_ptr<const engine::MessageAuthenticator> authenticator)
        : store(std::make_unique<engine::MemoryStorage>(), std::move(authenticator)) {
        auto& app = engine.App();
        app.SetScreenSize(1080, 1920);
        app.platform = engine::PlatformKind::Headless;
        app.deviceId = "headless-device";
        engine.GetRandom().Seed(seed);
        store.Load();
        engine.SetStore(&store);
    }
    // Members are destroyed in reverse order, so the store goes before the engine; the engine has
    // to let go of it first.
    ~Host() { engine.SetStore(nullptr); }
};

// 2024-01-01 00:00:00 UTC.
constexpr std::int64_t kDefaultClockMs = 1'704'067'200'000;

} // namespace

// Holds both the script's settings, which outlive a restart, and the running game, which Start
// builds and TearDown takes apart. Members that act on the game need a Start before them.
struct ScenarioRunner::Impl {
    Options options;
    std::shared_ptr<const engine::MessageAuthenticator> authenticator;
    std::unique_ptr<Host> host;
    std::unique_ptr<sdk::ScriptedBackend> backend;
    std::shared_ptr<sdk::ScriptedAdNetwork> ads;
    std::unique_ptr<AutoAds> autoAds;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<RunPlot> plot;
    // Not owned: sdk::Analytics holds the tally, and Run clears this pointer before it uninstalls
    // the tally.
    EventTally* analytics = nullptr; // installed for the run
    float frameDelta = 1.0f / 60.0f;
    std::uint64_t seed = 1;
    bool adsAuto = false;
    std::string backendMode = "ok";
    std::string backendMessage;
    std::int64_t clockStartMs = kDefaultClockMs;
    // The part of a millisecond the backend clock has not shown yet: frames of 16.67 ms
    // move it by exactly that on average, not by a rounded 17.
    double clockCarryMs = 0;
    // Seconds of game time played; a restart of the game does not set it back, so dumps and plot
    // run on one time line.
    double simSeconds = 0;
    std::atomic<double> logSeconds{0}; // read by the log sink, which any thread may call
    // Conservation of eggs across a run: what the depot received plus what it held at start.
    double eggsSold = 0;
    double eggsAtStart = 0;
    double addedAtStart = 0;
    engine::Subscription soldSubscription, resetSubscription;
    std::vector<std::string> dumps;
    // What Start writes into the new store: values from set commands or, after a restart, the
    // whole contents of the old store.
    std::vector<std::pair<std::string, engine::PreferenceValue>> presets;
    // Filled by the session's restart callback and carried out at the start of the next Frame;
    // empty when no restart is waiting.
    std::function<void()> pendingRestart;

    engine::Engine& Engine() { return host->engine; }

    // Ends the script: Run catches the exception and reports its text, which begins with the
    // script line of the command.
    [[noreturn]] void Fail(const Command& c, const std::string& message) {
        throw std::runtime_error("line " + std::to_string(c.line) + ": " + message);
    }

    // Builds the game from the settings gathered so far. The presets go into the store before the
    // session is made, so the game finds them there as if saved earlier, and the backend has its
    // time and login behaviour before the session can ask for either.
    void Start() {
        host = std::make_unique<Host>(seed, authenticator);
        for (const auto& [key, value] : presets)
            std::visit(
                [&, &key = key](auto v) {
                    using V = decltype(v);
                    // Picks the setter by the type held in the variant; whatever is neither bool
                    // nor double is stored as an integer.
                    if constexpr (std::is_same_v<V, bool>) host->store.SetBool(key, v);
                    else if constexpr (std::is_same_v<V, double>) host->store.SetDouble(key, v);
                    else host->store.SetInt(key, v);
                },
                value);
        backend = std::make_unique<sdk::ScriptedBackend>(Engine().Queue());
        // The count is in milliseconds; the store's wall clock below divides it by 1000 to get
        // seconds, and gives 0 once the backend is gone, because the store outlives it in
        // TearDown.
        backend->SetTime(sdk::ServerTime(std::chrono::milliseconds(clockStartMs)));
        // Backups are timed by the device's clock, which here is the scripted one.
        host->store.SetWallClock([this] { return backend ? backend->Time().time_since_epoch().count() / 1000 : 0; });
        if (backendMode == "fail") backend->FailLogins(backendMessage.empty() ? "login refused" : backendMessage);
        else if (backendMode == "never") backend->IgnoreLogins();
        ads = std::make_shared<sdk::ScriptedAdNetwork>();
        autoAds = adsAuto ? std::make_unique<AutoAds>(*ads) : nullptr;
        NewSession();
    }

    // Makes a session on the present host, backend and ads. The restart callback only keeps the
    // function for later: carrying it out here would destroy the session while its own code is
    // still running.
    void NewSession() {
        GameSession::Options so;
        so.ads = ads;
        so.backend = backend.get();
        so.restart = [this](std::function<void()> replaceStore) { pendingRestart = std::move(replaceStore); };
        session = std::make_unique<GameSession>(Engine(), so);
        Hook();
    }

    // A restored backup or an imported code: the game restarts on the same store, between frames.
    void RestartOnReplacedStore() {
        // Taken out and cleared first, so that Frame does not repeat this restart and a request
        // made by the new session is not lost.
        const auto replaceStore = std::move(pendingRestart);
        pendingRestart = nullptr;
        soldSubscription.Dispose();
        resetSubscription.Dispose();
        session.reset();
        // Runs only after the old session is gone, so nothing that session does while closing can
        // land in the replaced contents.
        replaceStore();
        NewSession();
    }

    // Has to run for each new session, since the subscriptions belong to that session's game
    // controller.
    void Hook() {
        auto* gc = session->Objects().gameController.Get();
        Rebase();
        soldSubscription = gc->OnEggsSold.Subscribe([this](double n) { eggsSold += n; });
        // A prestige reset throws away the depot and the trucks on the road: count afresh.
        resetSubscription = gc->OnGameReset.Subscribe([this] {
            // Waits for the next frame so that the depot is read after the reset has gone through,
            // not in the middle of it.
            Engine().GetScheduler().NextFrame([this] { Rebase(); }).Release();
        });
    }

    // Starts the egg count anew. EggsAdded is a running total, so its present value is kept and
    // Dump subtracts it: 500 here and 620 at the dump make 120 eggs added.
    void Rebase() {
        auto* depot = session->Objects().depot.Get();
        eggsSold = 0;
        eggsAtStart = depot ? depot->Amount : 0;
        addedAtStart = depot ? depot->EggsAdded() : 0;
    }

    // Passes on whole milliseconds and keeps the rest. At 60 frames a second three frames move the
    // clock by 16, 17 and 17 ms, 50 in all, where rounding each frame would give 51.
    void AdvanceClock(double seconds) {
        clockCarryMs += seconds * 1000.0;
        const double whole = std::floor(clockCarryMs);
        clockCarryMs -= whole;
        backend->AdvanceTime(std::chrono::milliseconds(static_cast<std::int64_t>(whole)));
    }

    // Plays one frame. A waiting restart comes first, while no game code is running. The clock,
    // the ads and the plot follow the tick, so the plot shows the state the frame left behind, and
    // lines logged during the tick carry the time before it.
    void Frame() {
        if (pendingRestart) RestartOnReplacedStore();
        Engine().Tick(frameDelta);
        simSeconds += frameDelta;
        // Relaxed is enough: the log sink needs only the number itself, and no other data is
        // handed over with it.
        logSeconds.store(simSeconds, std::memory_order_relaxed);
        AdvanceClock(frameDelta);
        if (autoAds) autoAds->Step();
        if (plot) plot->Sample(simSeconds, *session);
    }

    // Rounds to the nearest whole frame: at 60 frames a second 0.5 s is 30 frames, while 0.005 s
    // is none. A negative time plays nothing.
    void Advance(double seconds) {
        const auto frames = static_cast<std::int64_t>(std::llround(seconds / frameDelta));
        for (std::int64_t i = 0; i < frames; ++i) Frame();
    }

    // A key held for the seconds given (one frame at least), then let go.
    void Key(const std::string& name, double seconds) {
        using K = engine::Key;
        static const std::pair<const char*, K> keys[] = {{"escape", K::Escape}, {"space", K::Space},
                                                         {"enter", K::Enter},   {"up", K::Up},
                                                         {"down", K::Down},     {"pageup", K::PageUp},
                                                         {"pagedown", K::PageDown}, {"s", K::S}};
        // A name that is not in the table presses nothing and plays no frame.
        for (const auto& [word, key] : keys) {
            if (name != word) continue;
            Engine().GetInput().SetKey(key, true);
            Frame();
            // One frame has been played already, so 0.5 s at 60 frames a second is 1 + 29 frames;
            // a time of 0 makes this negative and adds none.
            Advance(seconds - frameDelta);
            Engine().GetInput().SetKey(key, false);
            // One more frame, so that the game sees the key released before the next command.
            Frame();
        }
    }

    // Presses a control the way a finger would, through the input system and not by calling its
    // handler, so a control that is off screen or covered fails the script instead of working
    // unseen. The position is worked out once; a control that moves during a hold is not followed.
    void Click(const Command& c, const std::string& name, double holdSeconds) {
        ControlLookup found = FindControl(*session, name);
        if (!found.object) Fail(c, found.error);
        GameObject* go = found.object;
        auto point = ScreenPoint(*go);
        if (!point) Fail(c, "no camera");
        const engine::Vec2 p = *point;
        auto& app = Engine().App();
        if (p.x < 0 || p.y < 0 || p.x > app.screenWidth || p.y > app.screenHeight)
            Fail(c, go->Name() + " is not on screen (use `camera Z` to scroll)");
        bool worldHit;
        engine::Vec3 worldPoint;
        GameObject* hit = Engine().Events().RaycastAll(session->GetScene(), p, worldHit, worldPoint);
        bool reaches = false;
        // Climbs from the object hit to its ancestors, since the ray may meet a part of the
        // control, such as a label inside a button. Something lying over the control has other
        // ancestors and counts as covering it.
        for (GameObject* h = hit; h; h = h->GetTransform().Parent() ? &h->GetTransform().Parent()->GetGameObject() : nullptr)
            if (h == go) reaches = true;
        if (!reaches) Fail(c, name + " is covered by " + (hit ? hit->Name() : std::string("nothing")));
        auto& input = Engine().GetInput();
        input.PointerDown(0, p);
        // With no hold time the press and the release reach the game within the same frame.
        if (holdSeconds > 0) Advance(holdSeconds);
        input.PointerUp(0, p);
        Frame();
    }

    // Presses a point of the ground plane, height 0, whatever lies there; unlike Click it does not
    // ask what the press will hit.
    void Tap(double x, double z) {
        engine::Camera* cam = engine::Camera::Main();
        engine::Vec2 p = cam->WorldToScreenPoint({static_cast<float>(x), 0, static_cast<float>(z)});
        auto& input = Engine().GetInput();
        input.PointerDown(0, p);
        input.PointerUp(0, p);
        Frame();
    }

    // Moves a finger up by the pixels given, or down if negative, in equal steps of one frame
    // each. On a 1080 by 1920 screen it starts at (540, 768); 400 pixels in 10 frames move 40 a
    // frame. Fewer frames mean a faster finger at release, which is how fling uses it with 3.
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

    // Plays the part of the ad network, one step of an ad's life per command. In both chains the
    // last branch takes whatever word is left.
    void Ads(const Command& c, const std::string& which, const std::string& what) {
        if (which == "auto") {
            // Remembered as well as applied, so that a restart, which builds new ads, sets up the
            // automatic viewer again.
            adsAuto = what == "on";
            autoAds = adsAuto ? std::make_unique<AutoAds>(*ads) : nullptr;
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
            else r.CloseEarly();
        } else {
            // There is no last interstitial until the game has asked for one, so this is checked
            // before the reference is taken.
            if (ads->InterstitialCount() == 0) Fail(c, "no interstitial has been requested");
            auto& i = ads->LastInterstitial();
            if (what == "load") i.FinishLoad();
            else if (what == "fail") i.FailLoad("No fill");
            else if (what == "open") i.Open();
            else i.Close();
        }
        // Lets the game react to the ad before the next command looks at it.
        Frame();
    }

    // Writes the state as one line of JSON. The scene is drawn first, so the picture described
    // belongs to this moment and not to an earlier dump.
    void Dump(const std::string& tag) {
        engine::Engine& e = Engine();
        e.Draw(host->picture);
        DumpSources in{*session, host->store, host->picture, *ads, *analytics};
        in.time = simSeconds;
        in.eggsAtStart = eggsAtStart;
        in.eggsAdded = session->Objects().depot->EggsAdded() - addedAtStart;
        in.eggsSold = eggsSold;
        std::string line = engine::JsonLine(StateDump(tag, in));
        if (options.echoDumps) std::cout << line << '\n' << std::flush;
        // The line is moved away here, so the echo has to come before it.
        if (options.keepDumps) dumps.push_back(std::move(line));
    }

    // Lets the automatic player run the game, deciding before each frame. With an interval above 0
    // it also dumps the state regularly and notes the pace; without one the plot gets no pace
    // points.
    void Autoplay(double seconds, double every) {
        Autoplayer player(*session);
        double nextDump = every > 0 ? every : -1;
        using WallClock = std::chrono::steady_clock;
        auto stepStart = WallClock::now();
        double stepGameStart = simSeconds;
        for (double t = 0; t < seconds; t += frameDelta) {
            player.Step(frameDelta);
            Frame();
            if (nextDump > 0 && t >= nextDump) {
                Dump("autoplay");
                nextDump += every;
                // How fast the run goes: it should stay flat however long the game has run.
                const auto now = WallClock::now();
                const double wall = std::chrono::duration<double>(now - stepStart).count();
                const double gameHours = (simSeconds - stepGameStart) / 3600.0;
                // One game minute that took 0.5 s of real time is 0.5 / (1 / 60) = 30 wall seconds
                // per game hour. The time spent on the dump just made is included.
                if (plot && gameHours > 0) plot->Pace(simSeconds, wall / gameHours);
                stepStart = now;
                stepGameStart = simSeconds;
            }
        }
    }

    // Carries out one command. Arguments and numbers are indexed without counting them, so a
    // command must come from a script that ParseScript accepted. The settings from set, seed and
    // backend are read by Start and do not touch a game already running.
    void Execute(const Command& c) {
        const auto& a = c.args;
        const auto& n = c.number;
        if (c.verb == "set") {
            if (a[0] == "int") presets.emplace_back(a[1], static_cast<std::int32_t>(n[0]));
            else if (a[0] == "double") presets.emplace_back(a[1], n[0]);
            else presets.emplace_back(a[1], a[2] == "true");
        } else if (c.verb == "backend") {
            // Given in seconds and kept in milliseconds: 1704067200.5 becomes 1704067200500. The
            // login mode stays as it was.
            if (a[0] == "time") clockStartMs = static_cast<std::int64_t>(std::llround(n[0] * 1000));
            else backendMode = a[0];
            if (a[0] == "fail" && a.size() > 1) backendMessage = a[1];
        } else if (c.verb == "locale-decimal") engine::CurrentLocale().decimalSeparator = a[0][0];
        else if (c.verb == "seed") seed = c.seed;
        else if (c.verb == "start") Start();
        else if (c.verb == "fps") frameDelta = static_cast<float>(1.0 / n[0]);
        else if (c.verb == "advance") Advance(n[0]);
        else if (c.verb == "click") Click(c, a[0], 0);
        else if (c.verb == "hold") Click(c, a[0], n[0]);
        else if (c.verb == "tap") Tap(n[0], n[1]);
        else if (c.verb == "key") Key(a[0], n[0]);
        else if (c.verb == "drag") Drag(n[0], static_cast<int>(n[1]));
        else if (c.verb == "fling") Drag(n[0], 3);
        else if (c.verb == "camera") {
            auto& t = engine::Camera::Main()->GetTransform();
            engine::Vec3 p = t.Position();
            // Only z changes; the frame after it lets the scene settle at the new position before
            // a click is aimed.
            t.SetPosition({p.x, p.y, static_cast<float>(n[0])});
            Frame();
        } else if (c.verb == "pause") Engine().NotifyPause(true);
        else if (c.verb == "resume") Engine().NotifyPause(false);
        else if (c.verb == "focus") Engine().NotifyFocus(true);
        else if (c.verb == "unfocus") Engine().NotifyFocus(false);
        else if (c.verb == "quit") Engine().NotifyQuit();
        else if (c.verb == "away") {
            // The app goes to the background for a while: pause, the clock moves on, resume.
            Engine().NotifyPause(true);
            // Only the clock moves: no frame is played and simSeconds stands still, so the game
            // meets the whole gap at once when it resumes.
            AdvanceClock(n[0]);
            Engine().NotifyPause(false);
        } else if (c.verb == "restart") {
            // The app is closed (quit), stays closed for the seconds given, and starts again
            // on the same store.
            Engine().NotifyQuit();
            // Moved after the quit, so the game closes at the earlier time and finds the gap when
            // it starts again.
            if (!a.empty()) AdvanceClock(n[0]);
            RestartOnSameStore();
        } else if (c.verb == "clipboard") {
            engine::Clipboard& clipboard = Engine().GetClipboard();
            if (a[0] == "set") clipboard.Copy(a[1]);
            else
                clipboard.Paste([&clipboard, keep = static_cast<std::size_t>(n[0])](std::optional<std::string> text) {
                    // Puts the text back cut to its first bytes: keeping 4 of "ABCDEF" leaves
                    // "ABCD". An absent text becomes an empty one.
                    clipboard.Copy(text ? text->substr(0, std::min(keep, text->size())) : std::string());
                });
        } else if (c.verb == "ads") Ads(c, a[0], a[1]);
        else if (c.verb == "dump") Dump(a.empty() ? "" : a[0]);
        else if (c.verb == "autoplay") Autoplay(n[0], a.size() == 3 ? n[1] : 0);
    }

    // Takes the game apart, users before what they use: the session before the ads and backend it
    // was given, the backend before the host whose queue it was built on. Also fine before any
    // Start or a second time, when there is nothing left to reset.
    void TearDown() {
        soldSubscription.Dispose();
        resetSubscription.Dispose();
        session.reset();
        autoAds.reset();
        ads.reset();
        backend.reset();
        host.reset();
    }

    void RestartOnSameStore() {
        // Keep the store's contents and the server clock; everything else starts afresh.
        std::vector<std::pair<std::string, engine::PreferenceValue>> saved;
        // Copies keys and values, because the store they live in is destroyed with the host below.
        host->store.ForEach([&](std::string_view key, const engine::PreferenceValue& value) {
            saved.emplace_back(std::string(key), value);
        });
        clockStartMs = backend->Time().time_since_epoch().count();
        TearDown();
        // Replaces the earlier presets, so that Start writes the saved contents and not the values
        // the script first set.
        presets = std::move(saved);
        Start();
    }
};

ScenarioRunner::ScenarioRunner(std::shared_ptr<const engine::MessageAuthenticator> authenticator, Options options)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->options = std::move(options);
    m_impl->authenticator = std::move(authenticator);
}
// Defaulted here and not in the header, because destroying the unique_ptr needs the complete Impl.
ScenarioRunner::ScenarioRunner(ScenarioRunner&&) noexcept = default;
ScenarioRunner& ScenarioRunner::operator=(ScenarioRunner&&) noexcept = default;
ScenarioRunner::~ScenarioRunner() {
    // A runner that was moved from has no Impl left.
    if (m_impl) m_impl->TearDown();
}

// Parses the whole script before playing any of it, so a mistake on the last line stops the run at
// once. After a failed command the plot is still written and the dumps made so far are still
// returned.
ScenarioRunner::Result ScenarioRunner::Run(const std::string& text) {
    Result result;
    const Script script = ParseScript(text);
    if (!script.Ok()) {
        result.ok = false;
        result.error = script.error;
        return result;
    }
    Impl& impl = *m_impl;
    if (!impl.options.plotFile.empty()) {
        impl.plot = std::make_unique<RunPlot>(impl.options.plotFile);
        // Find out now, not after hours of play, that the chart cannot be written.
        if (!impl.plot->Write()) {
            result.ok = false;
            result.error = "cannot write the plot to " + impl.options.plotFile;
            return result;
        }
    }
    auto tally = std::make_unique<EventTally>();
    // The address is taken before ownership passes to sdk::Analytics on the next line.
    impl.analytics = tally.get();
    sdk::Analytics::Install(std::move(tally));
    if (impl.options.timedLog)
        engine::Log::SetSink([&impl](engine::LogLevel level, std::string_view line) {
            const std::string text = fmt::format("[{:.3f} s] [{}] {}\n", impl.logSeconds.load(std::memory_order_relaxed),
                                                 engine::ToString(level), line);
            std::fputs(text.c_str(), stderr);
        });
    try {
        for (const Command& c : script.commands) impl.Execute(c);
    } catch (const std::exception& e) {
        result.ok = false;
        result.error = e.what();
    }
    // The sink refers to this runner's state, so it is removed before Run returns.
    if (impl.options.timedLog) engine::Log::SetSink({});
    // The plot is written even after a failed command, but the first error is the one reported.
    if (impl.plot && !impl.plot->Write() && result.ok) {
        result.ok = false;
        result.error = "cannot write the plot to " + impl.options.plotFile;
    }
    // Comes before the tally is uninstalled, so events sent while the session closes still have
    // somewhere to go.
    impl.TearDown();
    impl.analytics = nullptr;
    sdk::Analytics::Install(nullptr);
    result.dumps = impl.dumps;
    return result;
}

} // namespace game::sim
