// Pictures of the real game for the documentation: each case starts the desktop game
// on a preset store (in memory), plays it with a fixed frame step, clicks through the
// interface with synthetic SDL mouse events where a player would, and saves the last
// frame as docs/screenshots/<case>.png. With the dummy video driver no window shows:
//   SDL_VIDEODRIVER=dummy build/release/apps/eggtower-shots [--out DIR] [--only CASE]
// --stats prints each case's start-up and per-frame costs (see SdlApp), e.g. the late
// game at 60 frames a second: --only late-game-30 --frame-seconds 0.016667 --stats
// It also writes a preset into a data folder for the real app, e.g. for timings:
//   eggtower-shots --write-store late-game-30 /tmp/late
//   XDG_DATA_HOME=/tmp/late SDL_VIDEODRIVER=dummy build/release/apps/eggtower --stats ...
#include "apps/CommandLine.h"
#include "apps/eggtower/DesktopGame.h"
#include "engine/loop/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/store/MemoryStorage.h"
#include "engine/store/PreferencesStore.h"
#include "engine/store/SaveCode.h"
#include "game/core/OptionKeys.h"
#include "game/core/SaveKeys.h"
#include "game/core/Settings.h"
#include "game/production/Floor.h"
#include "game/production/FloorManager.h"
#include "game/scene/GameSession.h"
#include "game/sim/ControlPath.h"
#include "platform/posix/SodiumAuthenticator.h"
#include "platform/sdl/SdlApp.h"
#include "sdk/ads/HouseAdNetwork.h"
#include "sdk/ads/ManualAdClock.h"
#include "sdk/backend/ScriptedBackend.h"

#include <CLI/CLI.hpp>
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The fixed frame step (--frame-seconds); cases give their times in seconds of play.
float g_frameSeconds = 0.05f;

// The time the scripted backend's clock shows at the start of every case.
constexpr double kServerStart = 1704067200.0;

using Preset = std::function<void(engine::PreferencesStore&)>;

// What a case does to the running game, the way a player would.
class Player {
public:
    virtual ~Player() = default;
    // Clicks a control by name ("Floor#N/Child" for a child of the N-th floor).
    virtual void Click(const std::string& name) = 0;
    // Drags along the window's middle column from one row to another, over some frames.
    virtual void Drag(float fromY, float toY, int frames) = 0;
};

// Something done between two frames, once the game has run `at` seconds.
struct Step {
    // Compared with the frame number times the frame step. Shoot walks the steps with one index,
    // so a case lists them in rising order; a step placed after a later one would wait for it. A
    // step timed past the case's last frame does not run.
    double at;
    std::function<void(Player&)> action;
};

struct Case {
    // Becomes the picture's file name and is what --only matches, so two cases of one name would
    // write the same picture.
    std::string name;
    std::string caption;
    Preset preset;
    double seconds; // game time before the picture
    std::vector<Step> steps;
    // Seconds the house network takes to fill a rewarded video; below 0: it never fills.
    double videoFill = -1;
};

// --- where things are on the screen ---------------------------------------------

// The window point (origin top left) at the centre of a control.
bool WindowPoint(engine::GameObject& go, int windowHeight, float& x, float& y) {
    const auto p = game::sim::ScreenPoint(go);
    if (!p) return false;
    x = p->x;
    // ScreenPoint counts y from the bottom and SDL from the top, hence the flip: in a window 960
    // high, a control at y 200 is clicked at 760.
    y = static_cast<float>(windowHeight) - p->y;
    return true;
}

void PushMouse(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = static_cast<Sint32>(std::lround(x));
        e.motion.y = static_cast<Sint32>(std::lround(y));
        // A move carries the held left button, so that it reads as part of a drag and not as
        // hovering.
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<Sint32>(std::lround(x));
        e.button.y = static_cast<Sint32>(std::lround(y));
    }
    // SDL copies the event into its queue, so a local one will do. The app meets it when it next
    // polls, not during this call.
    SDL_PushEvent(&e);
}

// --- the cases ------------------------------------------------------------------

// One preset value of the store.
struct Value {
    std::string key;
    double number;
    // Chooses SetInt or SetDouble in Stored, because the number alone no longer tells them apart.
    // Passing an int through the double loses nothing: a double holds each 32-bit integer exactly.
    bool integer;
};
Value D(std::string_view key, double v) {
    return {std::string(key), v, false};
}
Value I(std::string_view key, int v) {
    return {std::string(key), static_cast<double>(v), true};
}

Preset Stored(std::vector<Value> values) {
    // The closure owns its list, so the preset can be copied with its case and run long after the
    // braces that built it are gone. An empty list writes nothing and leaves a fresh store, as in
    // new-game.
    return [values = std::move(values)](engine::PreferencesStore& store) {
        for (const Value& v : values)
            if (v.integer)
                store.SetInt(v.key, static_cast<int>(v.number));
            else
                store.SetDouble(v.key, v.number);
    };
}

// A player well into the game: a dozen floors from level 10 to 300, every hatchery look.
void LateGame(engine::PreferencesStore& store) {
    using namespace game::keys;
    // Index 0 is floor 1, since the floor keys count from 1: floor 1 gets level 300 and floor 12
    // gets level 10. FloorsAmount comes from the array's length, so adding a level here adds a
    // floor.
    const int levels[] = {300, 260, 220, 180, 150, 120, 100, 75, 50, 30, 18, 10};
    store.SetInt(FloorsAmount, static_cast<int>(std::size(levels)));
    for (size_t i = 0; i < std::size(levels); ++i)
        store.SetInt(Floor(static_cast<int>(i) + 1), levels[i]);
    store.SetDouble(Money, 4.75e12);
    store.SetDouble(LifetimeMoney, 2.3e15);
    store.SetInt(PlayerLevel, 60);
    store.SetInt(DepotLevel, 80);
    store.SetDouble(DepotAmount, 2.0e9);
}

// The late game the frame budget is measured on: 30 floors at level 300.
void LateGame30(engine::PreferencesStore& store) {
    using namespace game::keys;
    store.SetInt(FloorsAmount, 30);
    for (int i = 1; i <= 30; ++i)
        store.SetInt(Floor(i), 300);
    store.SetDouble(Money, 4.75e12);
    store.SetInt(PlayerLevel, 60);
    store.SetInt(DepotLevel, 150);
}

// The same screens with texts at their own size and at twice it, taken once the
// achievements a preset earns have shown their toasts.
std::vector<Case> TextScaleCases() {
    using namespace game::keys;
    // The name is captured by value, because the step runs in Shoot, after this function has
    // returned.
    auto click = [](std::string name) { return [name](Player& p) { p.Click(name); }; };
    struct Screen {
        std::string name, caption;
        std::vector<Value> values;
        std::vector<Step> steps;
    };
    const std::vector<Screen> screens{
        {"game", "the top bar, the floors' labels and the buttons",
         {D(Money, 1.8e6), D(DepotAmount, 60), I(FloorsAmount, 2), I(Floor(1), 42), I(Floor(2), 14),
          I(PlayerLevel, 12), I(DepotLevel, 3)},
         {}},
        {"settings", "the settings", {D(Money, 4.2e7), I(Floor(1), 60), I(PlayerLevel, 14)},
         {{14.5, click("SettingsButton")}}},
        {"floor-upgrade", "upgrading a floor",
         {D(Money, 25000), I(FloorsAmount, 2), I(Floor(1), 49), I(Floor(2), 12), I(PlayerLevel, 12)},
         {{14.5, click("Floor#1/UpgradeButton")}}},
        {"prestige", "prestige",
         {D(Money, 8.1e14), D(LifetimeMoney, 3.9e16), D(SuperEggs, 120), I(FloorsAmount, 4), I(Floor(1), 300),
          I(Floor(2), 220), I(Floor(3), 140), I(Floor(4), 60), I(PlayerLevel, 40)},
         {{14.5, click("PrestigeButton")}}},
    };
    std::vector<Case> cases;
    // Four screens at two sizes make eight cases, text-100-game to text-200-prestige. Each round
    // copies the screen's values before adding the scale, because the same screen is used again
    // for the other size.
    for (const int percent : {100, 200})
        for (const Screen& screen : screens) {
            std::vector<Value> values = screen.values;
            values.push_back(I(OptTextScale, percent));
            // The clicks at 14.5 s leave 1.5 s, or 30 frames at the default step, for the popup to
            // open before the picture at 16 s.
            cases.push_back({"text-" + std::to_string(percent) + "-" + screen.name,
                             "Texts at " + std::to_string(percent) + " %: " + screen.caption, Stored(std::move(values)),
                             16, screen.steps});
        }
    return cases;
}

// A preset whose achievements are earned already, so that no toast covers the picture.
Preset Earned(Preset preset, std::vector<std::string_view> ids) {
    // Runs the wrapped preset first and sets the flags after it, so they hold whatever the preset
    // wrote. The ids are only views and the closure outlives the call: pass string literals, not
    // temporary strings. The id floor_2 sets the key ach_floor_2.
    return [preset = std::move(preset), ids = std::move(ids)](engine::PreferencesStore& store) {
        preset(store);
        for (std::string_view id : ids) store.SetBool("ach_" + std::string(id), true);
    };
}

// A player with backups from the last days: each kept copy holds the progress of its time
// (the page reads its figures from the copy), and one damaged copy that no longer reads.
void WithBackups(engine::PreferencesStore& store) {
    using namespace game::keys;
    using Kind = engine::SaveHistory::Kind;
    // Freezes the store's clock at a moment before the case starts. A backup takes three steps
    // whose order matters: set the progress, set the clock, then call KeepBackup. With 3 * 86400 +
    // 5000 the clock stands 264200 s before kServerStart, at 1703803000.
    const auto at = [&store](double secondsBefore) {
        store.SetWallClock([t = static_cast<std::int64_t>(kServerStart - secondsBefore)] { return t; });
    };
    // Levels fall by three per floor: six floors get 37, 34, 31, 28, 25 and 22. Only the floors
    // asked for are written; level keys of higher floors from an earlier call stay in the store
    // even when FloorsAmount shrinks.
    const auto progress = [&store](double money, int floors, int level, double superEggs) {
        store.SetDouble(Money, money);
        store.SetInt(FloorsAmount, floors);
        store.SetInt(PlayerLevel, level);
        store.SetDouble(SuperEggs, superEggs);
        for (int f = 1; f <= floors; ++f) store.SetInt(Floor(f), 40 - 3 * f);
    };
    progress(8.1e5, 3, 9, 0);
    at(3 * 86400 + 5000);
    store.KeepBackup(Kind::Daily);
    progress(2.6e9, 6, 21, 0);
    at(86400 + 1800);
    store.KeepBackup(Kind::Daily);
    // No new progress is set here: the prestige copy repeats the figures of the daily one, 100 s
    // later.
    at(86400 + 1700);
    store.KeepBackup(Kind::Prestige);
    // Goes to the history directly, as a text cut short with its own time, so neither the store's
    // values nor its clock take part. It is 2 h 1 min 40 s old at the case's start, a little newer
    // than the recent copy kept next, at 2 h 5 min.
    store.History().Keep(Kind::Damaged, "EggTowerPreferences 1\nd 5 mo", kServerStart - 7300);
    progress(3.4e6, 4, 12, 16);
    at(3600 * 2 + 300);
    store.KeepBackup(Kind::Recent);
    progress(5.9e7, 5, 15, 16);
    at(420);
    store.KeepBackup(Kind::Recent);
    // Not kept as a backup: this is the progress the case opens with, a little richer than the
    // newest copy, 6.3e7 against 5.9e7.
    progress(6.3e7, 5, 15, 16);
    at(0); // the game's own saves from now on are timed at the case's start
}

// A code of another device's progress, put on the clipboard as if pasted from a chat.
void CodeOnClipboard() {
    // A second store in its own memory, so the running game's progress stays as it is. It is built
    // with the same storeKey as the store in Shoot, so the writing and the reading side share one
    // key.
    engine::PreferencesStore other(std::make_unique<engine::MemoryStorage>(),
                                   std::make_shared<platform::SodiumAuthenticator>(game::Settings::Get().storeKey));
    using namespace game::keys;
    other.SetDouble(Money, 7.25e10);
    other.SetInt(FloorsAmount, 9);
    other.SetInt(PlayerLevel, 31);
    other.SetDouble(SuperEggs, 120);
    for (int f = 1; f <= 9; ++f) other.SetInt(Floor(f), 80 - 5 * f);
    // Needs a living engine, so this runs as a step of a case and not while the cases are built.
    // In popup-save-code it comes half a second before the click on the paste button.
    engine::Engine::Current().GetClipboard().Copy(engine::SaveCode::Encode(other.SavedForm()));
}

std::vector<Case> Cases() {
    using namespace game::keys;
    auto click = [](std::string name) { return [name](Player& p) { p.Click(name); }; };
    // Some pictures catch an effect in motion, so their end is tied to the last click:
    // reward-coins stops 0.5 s after it and new-floor-bought 0.45 s after it. Moving such a click
    // means moving the end by as much.
    std::vector<Case> cases{
        {"new-game", "A new game: one floor, one chicken, an empty depot", Stored({}), 12, {}},
        {"early-game",
         "A few minutes in: two floors, a truck on the road, the third floor on offer",
         Stored({D(Money, 180), D(DepotAmount, 60), I(FloorsAmount, 2), I(Floor(1), 12), I(Floor(2), 4),
                 I(PlayerLevel, 12), I(DepotLevel, 3)}),
         24,
         {{21, [](Player& p) { p.Drag(700, 520, 6); }}},
         1},
        {"late-game",
         "The late game: twelve floors from level 10 to 300, the depot at level 80",
         LateGame,
         60,
         {}},
        {"late-game-30",
         "Thirty floors at level 300, the middle of the tower: the screen the frame budget is measured on",
         LateGame30,
         60,
         {{40, [](Player& p) { p.Drag(880, 80, 12); }},
          {45, [](Player& p) { p.Drag(880, 80, 12); }},
          {50, [](Player& p) { p.Drag(880, 80, 12); }}}},
        {"late-game-scrolled",
         "The same tower dragged down to its middle floors",
         LateGame,
         60,
         {{54, [](Player& p) { p.Drag(820, 120, 10); }}}},
        {"popup-level-up",
         "A level reached: collect the reward, or double it with a video",
         Stored({D(PlayerTotalSold, 3)}),
         4,
         {{2.5, click("LevelupButton")}},
         1},
        {"popup-offline-income",
         "Back after three hours: what the chickens made meanwhile",
         Stored({D(Timestamp, kServerStart - 3 * 3600), D(Money, 1520), I(FloorsAmount, 2), I(Floor(1), 30),
                 I(Floor(2), 8), I(PlayerLevel, 11), I(DepotLevel, 6)}),
         3,
         {},
         1},
        {"popup-prestige",
         "Prestige: start over for super eggs",
         Stored({D(Money, 8.1e14), D(LifetimeMoney, 3.9e16), D(SuperEggs, 120), I(FloorsAmount, 4),
                 I(Floor(1), 300), I(Floor(2), 220), I(Floor(3), 140), I(Floor(4), 60), I(PlayerLevel, 40)}),
         4,
         {{2.5, click("PrestigeButton")}}},
        {"popup-floor-upgrade",
         "Upgrading a floor: more chickens, faster, more eggs per trip",
         Stored({D(Money, 25000), I(FloorsAmount, 2), I(Floor(1), 49), I(Floor(2), 12), I(PlayerLevel, 12)}),
         4,
         {{2.5, click("Floor#1/UpgradeButton")}}},
        {"popup-depot-upgrade",
         "Upgrading the depot: better prices, more and bigger trucks",
         Stored({D(Money, 25000), D(DepotAmount, 340), I(DepotLevel, 12), I(PlayerLevel, 8)}),
         4,
         {{2.5, click("DepotButton")}}},
        {"ad-rewarded",
         "A rewarded video (the built-in house ad) paying for the income boost",
         Stored({D(Money, 640), I(Floor(1), 20), I(PlayerLevel, 6)}),
         6,
         {{3, click("BoostButton")}},
         1},
        {"boost-running",
         "The boost at work: x2 beside the balance, its countdown on the button",
         Stored({D(Money, 640), I(Floor(1), 20), I(PlayerLevel, 6)}),
         24,
         {{3, click("BoostButton")}},
         1},
        {"first-hint-upgrade",
         "The first-time hint after the first tap: now upgrade the floor",
         Stored({}),
         14,
         {{6, [](Player& p) { p.Drag(560, 556, 3); }}}},
        {"new-floor-locked",
         "The next floor two levels away: what unlocks it and its price, or three videos",
         Stored({D(Money, 180), I(FloorsAmount, 2), I(Floor(1), 12), I(Floor(2), 4), I(PlayerLevel, 8),
                 I(DepotLevel, 3)}),
         6,
         {{4, [](Player& p) { p.Drag(700, 420, 6); }}},
         1},
        {"reward-coins",
         "A level-up reward collected: coins fly to the balance",
         Stored({D(PlayerTotalSold, 3)}),
         4.3,
         {{2.5, click("LevelupButton")}, {3.8, click("LevelUpCollectButton")}},
         1},
        {"new-floor-bought",
         "A floor just bought: confetti over it and a gold ring swelling from its edge",
         Stored({D(Money, 800), I(FloorsAmount, 2), I(Floor(1), 12), I(Floor(2), 4), I(PlayerLevel, 12)}),
         3.45,
         {{3.0, click("BuyNewFloorButton")}},
         1},
        {"popup-settings",
         "Settings behind the gear: sound, music, battery saver, number notation",
         Earned(Stored({D(Money, 4.2e7), I(Floor(1), 60), I(PlayerLevel, 14)}),
                {"floor_level_10", "floor_level_50", "level_5", "level_10"}),
         4,
         {{2.5, click("SettingsButton")}}},
        {"popup-statistics",
         "The statistics page of the settings popup",
         Earned(Stored({D(Money, 4.2e7), I(Floor(1), 60), I(PlayerLevel, 14), D(StatPlayTime, 5025),
                        D(StatEggsProduced, 182340), D(StatEggsSold, 181200), D(StatEarnings, 6.4e7),
                        I(StatPrestiges, 1), D(StatBestIncome, 15300)}),
                {"floor_level_10", "floor_level_50", "level_5", "level_10"}),
         4,
         {{2, click("SettingsButton")}, {3, click("StatsTab")}}},
        {"popup-restore",
         "The backups kept on this device, each with the figures of its own save",
         Earned(WithBackups, {"floor_2", "floor_5", "floor_level_10", "level_5", "level_10", "super_10"}),
         4,
         {{2, click("SettingsButton")}, {3, click("BackupsButton")}}},
        {"popup-restore-confirm",
         "Restoring a backup asks first; the progress now becomes a backup itself",
         Earned(WithBackups, {"floor_2", "floor_5", "floor_level_10", "level_5", "level_10", "super_10"}),
         4.5,
         {{2, click("SettingsButton")}, {3, click("BackupsButton")}, {4, click("RestoreRow1RestoreButton")}}},
        {"popup-save-code",
         "A pasted save code: what it holds beside this device's progress, before anything is replaced",
         Earned(Stored({D(Money, 4.2e7), I(FloorsAmount, 4), I(Floor(1), 60), I(Floor(2), 35), I(Floor(3), 20),
                        I(Floor(4), 8), I(PlayerLevel, 14), D(SuperEggs, 3)}),
                {"floor_2", "floor_level_10", "floor_level_50", "level_5", "level_10"}),
         4.5,
         {{2, click("SettingsButton")}, {3, click("SaveCodeButton")}, {3.5, [](Player&) { CodeOnClipboard(); }},
          {4, click("SaveCodePasteButton")}}},
        {"achievements-grid",
         "The achievements in the statistics page: earned ones in gold, locked ones with their progress",
         Earned(Stored({D(Money, 4.2e7), I(FloorsAmount, 4), I(Floor(1), 60), I(Floor(2), 35), I(Floor(3), 20),
                        I(Floor(4), 8), I(PlayerLevel, 14), I(DepotLevel, 7), D("ach_stat_taps", 240),
                        D("ach_stat_eggs", 2.1e6), D("ach_stat_earned", 6.4e7), D("ach_stat_videos", 3)}),
                {"floor_2", "floor_level_10", "floor_level_50", "level_5", "level_10", "depot_5", "eggs_1k",
                 "eggs_1m", "earned_1m", "video_1", "tap_100"}),
         5,
         {{2, click("SettingsButton")}, {3, click("StatsTab")}, {3.5, click("AchievementsButton")}}},
    };
    // The temporary list lives until the loop ends, so its cases can be moved out instead of
    // copied.
    for (Case& c : TextScaleCases()) cases.push_back(std::move(c));
    return cases;
}

// --- running one case -----------------------------------------------------------

// Plays the steps with SDL mouse events pushed into the app's queue.
class Driver final : public Player {
public:
    // Borrows the session, which therefore has to outlive the driver. Width and height are the
    // window's, the bounds a click is checked against.
    Driver(std::string caseName, game::GameSession& session, int width, int height)
        : m_case(std::move(caseName)), m_session(session), m_width(width), m_height(height) {}

    void Click(const std::string& name) override {
        engine::GameObject* go = game::sim::FindControl(m_session, name).object;
        float x = 0, y = 0;
        // A control that is absent, inactive, without a screen point or outside the window fails
        // the case but does not stop it: later steps still run, and Shoot reports the failure at
        // the end. At the default size a point at y 1000 is refused, since the window is 960 high.
        if (!go || !go->ActiveInHierarchy() || !WindowPoint(*go, m_height, x, y) || x < 0 || y < 0 ||
            x > m_width || y > m_height) {
            std::fprintf(stderr, "%s: %s is not on the screen\n", m_case.c_str(), name.c_str());
            m_ok = false;
            return;
        }
        // Press and release enter the queue together, at one point and in this order, so no
        // movement comes between them that could turn the click into a drag.
        PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
        PushMouse(SDL_MOUSEBUTTONUP, x, y);
    }

    // Presses at once and leaves the rest to EndOfFrame: one move per frame, and the release one
    // frame after the last move. Drag(700, 520, 6) called at frame 420 moves to 670, 640, 610,
    // 580, 550 and 520 in frames 421 to 426 and lets go in frame 427. The length is in frames, so
    // a smaller frame step makes the same drag quicker in game time. Leave room before the next
    // drag, or their events mix.
    void Drag(float fromY, float toY, int frames) override {
        const float x = static_cast<float>(m_width) / 2;
        PushMouse(SDL_MOUSEBUTTONDOWN, x, fromY);
        for (int i = 1; i <= frames; ++i) {
            const float y = fromY + (toY - fromY) * static_cast<float>(i) / static_cast<float>(frames);
            m_later.push_back({m_frame + i, SDL_MOUSEMOTION, x, y});
        }
        m_later.push_back({m_frame + frames + 1, SDL_MOUSEBUTTONUP, x, toY});
    }

    // Pushes the events due after this frame.
    void EndOfFrame(int frame) {
        // Recorded before this frame's steps run, because Drag counts its moves from it.
        m_frame = frame;
        // Events are taken in the order they were added, which keeps a drag's moves ahead of its
        // release. erase returns the following element, so the iterator is advanced by hand only
        // when nothing was removed.
        for (auto it = m_later.begin(); it != m_later.end();) {
            if (it->frame <= frame) {
                PushMouse(it->type, it->x, it->y);
                it = m_later.erase(it);
            } else {
                ++it;
            }
        }
    }

    bool Ok() const { return m_ok; }

private:
    struct Later {
        int frame;
        Uint32 type;
        float x, y;
    };
    std::string m_case;
    game::GameSession& m_session;
    int m_width, m_height;
    int m_frame = 0;
    std::vector<Later> m_later;
    // Goes false at the first failed click and is not set back, so one missing control fails the
    // whole case.
    bool m_ok = true;
};

// Plays one case from nothing, with its own engine, app, store, backend and ad network, so that
// progress does not carry over from one case to the next. The order of the declarations also sets
// the lifetimes, since the later objects borrow the earlier ones. Returns false when the app does
// not open, a click misses its control or there is no picture at the end.
bool Shoot(const Case& c, const std::filesystem::path& out, int width, int height, bool stats) {
    engine::Engine engine;
    platform::SdlApp::Options options;
    options.window.width = width;
    options.window.height = height;
    // Rounded, because the float nearest to 0.05 lies slightly above it: 12 s divided by it is
    // just under 240, and a plain cast would drop a frame.
    options.frames = static_cast<int>(std::lround(c.seconds / g_frameSeconds));
    options.fixedDelta = g_frameSeconds;
    options.audio = false;
    options.stats = stats;
    options.screenshotPath = out / (c.name + ".png");
    platform::SdlApp app(options);
    if (app.Open(engine) != 0) return false;
    engine.App().deviceId = "screenshots";

    engine::PreferencesStore store(
        std::make_unique<engine::MemoryStorage>(),
        std::make_shared<platform::SodiumAuthenticator>(game::Settings::Get().storeKey));
    // The store is filled before the session is built, so the game starts from the preset as it
    // would from a save.
    c.preset(store);
    engine.SetStore(&store);
    sdk::ScriptedBackend backend(engine.Queue());
    // Presets give their times relative to this start: popup-offline-income stores a timestamp 3 *
    // 3600 s earlier, so the game finds an absence of 10800 s.
    backend.SetTime(sdk::ServerTime(std::chrono::milliseconds(static_cast<int64_t>(kServerStart * 1000))));
    // The house network on a clock that moves with the game's frames, so that fills and
    // videos take the same game time on every run.
    auto clock = std::make_shared<sdk::ManualAdClock>();
    sdk::HouseAdOptions adOptions;
    adOptions.RewardedFill = sdk::HouseAdFill::Never(c.videoFill >= 0 ? c.videoFill : 1e9);
    adOptions.InterstitialFill = sdk::HouseAdFill::Never(1e9);
    // Counted on the ad clock. Both boost cases click at 3 s: ad-rewarded ends at 6 s, with the
    // video still playing, and boost-running at 24 s, when the video is over.
    adOptions.RewardedDurationSeconds = 15;
    auto ads = std::make_shared<sdk::HouseAdNetwork>(adOptions, clock);

    bool ok = true;
    {
        // The enclosing block ends the driver and then the session before the store is taken from
        // the engine below.
        game::GameSession session(engine, {ads, &backend});
        Driver player(c.name, session, width, height);
        size_t next = 0;
        app.Run(engine, [&](int frame) {
            // The clocks move first, so this frame's steps already act at the new time. The
            // backend gets whole milliseconds: a step of 0.05 gives 50, one of 0.016667 gives 17.
            backend.AdvanceTime(std::chrono::milliseconds(std::lround(g_frameSeconds * 1000)));
            clock->Advance(g_frameSeconds);
            ads->WaitUntilIdle();
            player.EndOfFrame(frame);
            const double now = frame * static_cast<double>(g_frameSeconds);
            // A loop and not a single test, so that steps falling due in the same frame all run,
            // in list order and once each. At the default frame step, a step at 2.5 s runs in
            // frame 50.
            while (next < c.steps.size() && c.steps[next].at <= now)
                c.steps[next++].action(player);
        });
        ok = player.Ok();
    }
    // The engine outlives the store, which is declared after it, so the pointer is cleared before
    // the store goes.
    engine.SetStore(nullptr);
    if (ok) std::printf("%-24s %s\n", (c.name + ".png").c_str(), c.caption.c_str());
    return ok && std::filesystem::exists(options.screenshotPath);
}

int WriteStore(const std::string& preset, const std::filesystem::path& xdgFolder) {
    // The argument stands for XDG_DATA_HOME, and the save goes one folder below it: /tmp/late
    // becomes /tmp/late/eggtower.
    const std::filesystem::path folder = xdgFolder / "eggtower";
    auto store = eggtower::DesktopGame::OpenStore(folder);
    store->Load();
    // The presets set only a few keys, so without this they would mix with progress already in the
    // folder.
    store->Clear();
    if (preset == "late-game")
        LateGame(*store);
    else if (preset == "late-game-30")
        LateGame30(*store);
    else {
        // Leaves before the Flush below, with the same status 2 that ParseCommandLine gives for a
        // bad command line.
        std::fprintf(stderr, "Unknown preset %s (late-game, late-game-30)\n", preset.c_str());
        return 2;
    }
    if (!store->Flush()) {
        std::fprintf(stderr, "Could not write %s\n", eggtower::DesktopGame::StoreFile(folder).c_str());
        return 1;
    }
    std::printf("Wrote the %s preset to %s\n", preset.c_str(),
                eggtower::DesktopGame::StoreFile(folder).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::filesystem::path out = "docs/screenshots";
    std::string only;
    // These stay as they are when --size is absent. AddSizeOption keeps references to them, so
    // they have to live until the parse is done.
    int width = 540, height = 960;
    bool stats = false;
    std::vector<std::string> writeStore;
    CLI::App cli("Screenshots of the real game for the documentation", "eggtower-shots");
    cli.add_option("--out", out, "folder of the pictures (default docs/screenshots)");
    cli.add_option("--only", only, "only the case of this name");
    apps::AddSizeOption(cli, width, height, "window size (default 540x960)");
    cli.add_option("--frame-seconds", g_frameSeconds, "the fixed frame step (default 0.05)")
        ->check(apps::PositiveSeconds(1.0));
    cli.add_flag("--stats", stats, "print each case's start-up and per-frame costs");
    auto* store = cli.add_option("--write-store", writeStore,
                                 "write a preset (late-game, late-game-30) into XDG_DATA_FOLDER and exit")
                      ->expected(2)
                      ->type_name("PRESET XDG_DATA_FOLDER");
    if (auto exitCode = apps::ParseCommandLine(cli, argc, argv)) return *exitCode;
    // True once --write-store was given, which then wins over the picture options and returns
    // before the environment is changed below. expected(2) makes sure that both elements are
    // there.
    if (*store) return WriteStore(writeStore[0], writeStore[1]);
    // Only fills a gap: a driver chosen by the caller stays, so the game can also play in a real
    // window. It has to be set before Shoot opens the app.
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The app keeps a device id in its data folder: a scratch one, not the player's.
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "eggtower-shots";
    // Changes the environment of this process only, and has to come before the first app opens.
    setenv("XDG_DATA_HOME", scratch.c_str(), 1);
    std::error_code ec;
    // The error is not examined: an existing folder is no error, and one that cannot be made shows
    // up as missing pictures in Shoot.
    std::filesystem::create_directories(out, ec);
    int failed = 0, shot = 0;
    for (const Case& c : Cases()) {
        if (!only.empty() && c.name != only) continue;
        // Counts the cases chosen, failed ones included, so that zero can only mean that --only
        // matched nothing.
        ++shot;
        if (!Shoot(c, out, width, height, stats)) {
            std::fprintf(stderr, "%s: failed\n", c.name.c_str());
            ++failed;
        }
    }
    // Deletes the scratch folder with all it holds, so nothing worth keeping may be placed there.
    std::filesystem::remove_all(scratch, ec);
    if (shot == 0) std::fprintf(stderr, "No case is named %s\n", only.c_str());
    // Success needs at least one case played and none failed: a misspelt --only name gives 1. A
    // failed case does not stop the ones after it.
    return failed == 0 && shot > 0 ? 0 : 1;
}
