// What makes the game pleasant to play, in the real scene with taps as a player gives
// them: the settings popup and its stored options, closing popups with Escape and a tap
// beside them, the sounds that answer a purchase, a refused tap, a sale and the music,
// the statistics across a restart, the texts of the level bar, slow floors and the
// scientific notation, what answers a purchase (pulses, confetti, the balance counting
// up, the new-floor slot scrolled into view) and the way waiting chickens face.
#include "engine/audio/Audio.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/RectTransform.h"
#include "game/core/BigNumbers.h"
#include "game/core/Economy.h"
#include "game/core/GameController.h"
#include "game/core/OptionKeys.h"
#include "game/core/SaveKeys.h"
#include "game/production/Chicken.h"
#include "game/production/Floor.h"
#include "game/production/FloorManager.h"
#include "game/selling/Depot.h"
#include "game/selling/PlayerLevel.h"
#include "game/scene/GameSession.h"
#include "game/ui/AwayTimeText.h"
#include "game/ui/DepotBottleneck.h"
#include "game/ui/DurationText.h"
#include "game/ui/IncomeTextAnimation.h"
#include "game/ui/LabelStacker.h"
#include "game/ui/PrestigeProgress.h"
#include "game/ui/FirstTimeHint.h"
#include "game/ui/FloorRateHint.h"
#include "game/ui/LevelProgressText.h"
#include "game/ui/NewFloorLock.h"
#include "game/ui/PlayStatistics.h"
#include "game/ui/PurchasePulse.h"
#include "game/ui/SpriteButton.h"
#include "game/ui/UIPopup.h"
#include "platform/headless/HeadlessPlatform.h"
#include "sdk/ads/AdNetwork.h"
#include "sdk/ads/ScriptedAdNetwork.h"
#include "sdk/backend/ScriptedBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Step of simulated time for the tests in this file: the engine moves on only when a test advances
// it, frame by frame at 60 a second. Most tests seed the store, start the real game, give it taps
// or keys at chosen moments and then read labels, components or recorded sounds. Waits are game
// seconds, so 0.1 s means 6 frames however long they take to run.
constexpr float kFrame = 1.0f / 60.0f;

// Keeps the names of the clips played, in order.
class RecordingAudio final : public engine::AudioDevice {
public:
    // The list is held by reference and the device is handed over to the engine, so the list must
    // outlive the engine.
    explicit RecordingAudio(std::vector<std::string>& played) : m_played(played) {}
    void Play(const engine::AudioClip& clip, float, float) override { m_played.push_back(clip.name); }
    // Stops share the list with plays, so a test can check which came last. The prefix keeps them
    // out of Played("Music"), which compares whole names.
    void Stop(const engine::AudioClip& clip) override { m_played.push_back("stop " + clip.name); }

private:
    std::vector<std::string>& m_played;
};

// Runs one real game session at a time on a headless platform, with scripted ads and a scripted
// backend. The store belongs to the platform and not to the session, so a test can fill it before
// Start to begin from a given save, and what a session wrote is still there after Restart.
class Game {
public:
    // The recorder goes in before a session exists, so the music that begins with the game is
    // recorded too. The server time is the same for each Game, whatever the machine's clock says.
    Game() {
        Engine().SetAudioDevice(std::make_unique<RecordingAudio>(played));
        backend.SetTime(sdk::ServerTime(std::chrono::milliseconds(1'800'000'000'000)));
    }
    // The audio device refers to this object's own list; a copy's sounds would have to go
    // somewhere else.
    Game(const Game&) = delete;
    // The session goes first, while the engine, the backend and the ads it was given still exist.
    // The current ad network is a static setting that outlasts this object, so it is cleared
    // before the next test builds its own Game.
    ~Game() {
        session.reset();
        sdk::AdNetwork::SetCurrent(nullptr);
    }

    engine::Engine& Engine() { return platform.GetEngine(); }
    engine::PreferencesStore& Store() { return platform.Store(); }

    // Values meant to be loaded must be in the store before this call. The session then runs for
    // one second, so checks right after Start see a scene that has already had its first frames.
    void Start() {
        session = std::make_unique<game::GameSession>(Engine(), game::GameSession::Options{ads, &backend});
        Advance(1);
    }
    void Restart() {
        // Start alone would build the new session before its assignment destroyed the old one; the
        // reset keeps two from being alive together. Pointers and references into the old scene
        // end here, so tests look their objects up again afterwards.
        session.reset();
        Start();
    }
    void Advance(float seconds) { platform.Advance(seconds, kFrame); }

    // The name must exist: the check reports which one was missing, but does not stop the
    // dereference after it. A test that expects an object to be absent asks the scene's own Find
    // instead.
    engine::GameObject& Find(std::string_view name) {
        engine::GameObject* go = session->GetScene().Find(name);
        EXPECT_TRUE(go) << name;
        return *go;
    }
    // For UI objects only, as it needs a RectTransform. The centre is in canvas units and input is
    // in screen units: at a canvas scale of 2, a centre of (100, 50) is tapped at (200, 100).
    // Objects in the world go through the camera's WorldToScreenPoint.
    engine::Vec2 ScreenPoint(std::string_view name) {
        auto* rt = Find(name).GetComponent<engine::RectTransform>();
        const engine::Rect r = rt->CanvasRect();
        return {r.Center().x * rt->CanvasScale(), r.Center().y * rt->CanvasScale()};
    }
    // A tap of 100 ms (6 frames) at a screen point.
    void TapAt(engine::Vec2 p) {
        // Input changes between frames, so time has to pass for the game to see it: frames with
        // the finger down, then one more after the release, before the test looks at the result.
        Engine().GetInput().PointerDown(0, p);
        Advance(0.1f);
        Engine().GetInput().PointerUp(0, p);
        Advance(kFrame);
    }
    void Tap(std::string_view name) { TapAt(ScreenPoint(name)); }
    // Taps a button that opens a popup and waits for it to slide in, as a player looks first.
    void Open(std::string_view button) {
        Tap(button);
        Advance(0.5f);
    }
    // Escape held for a quarter of a second, as a key press lasts.
    void PressEscape() {
        // 15 frames with the key down, then one with it up, so that the next press counts as a new
        // one.
        Engine().GetInput().SetKey(engine::Key::Escape, true);
        Advance(0.25f);
        Engine().GetInput().SetKey(engine::Key::Escape, false);
        Advance(kFrame);
    }
    // Gives an empty string when no popup is open, so tests compare with "" to check that one has
    // closed.
    std::string OpenPopup() {
        game::UIPopup* open = game::UIPopup::CurrentOpen();
        return open ? open->GetGameObject().Name() : "";
    }
    // Reads the UI's Text component. Labels in the world are TextMesh objects, and tests read
    // those directly.
    std::string TextOf(std::string_view name) { return Find(name).GetComponent<engine::Text>()->GetText(); }
    // Counts from the creation of this object, restarts included, since the list is never emptied.
    int Played(std::string_view clip) const {
        int n = 0;
        for (const auto& p : played) n += p == clip ? 1 : 0;
        return n;
    }

    // The order of these members matters, as they are destroyed from last to first. The list comes
    // before the platform because the audio device inside the engine writes to it; the platform
    // comes before the backend, which is built on the engine's queue; the session comes last
    // because it uses them all.
    std::vector<std::string> played;
    platform::HeadlessPlatform platform;
    sdk::ScriptedBackend backend{platform.GetEngine().Queue()};
    // Kept here as well as in the session, so a test can decide when an ad has finished loading,
    // and so a restarted session gets the same network.
    std::shared_ptr<sdk::ScriptedAdNetwork> ads = std::make_shared<sdk::ScriptedAdNetwork>();
    std::unique_ptr<game::GameSession> session;
};

TEST(Settings, EachButtonFlipsItsOptionInTheStoreAndTheChoiceSurvivesARestart) {
    struct Case {
        const char* button;
        std::string_view key;
        const char* shownAfter;
    };
    const Case cases[] = {
        {"SoundButton", game::keys::OptSound, "OFF"},
        {"MusicButton", game::keys::OptMusic, "OFF"},
        {"BatterySaverButton", game::keys::OptBatterySaver, "OFF"},
    };
    // A new Game for each option, so one button's change cannot hide or cause another's.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Game g;
        g.Start();
        g.Open("SettingsButton");
        ASSERT_EQ(g.OpenPopup(), "SettingsPopup");
        EXPECT_EQ(g.TextOf(std::string(c.button) + "Label"), "ON");
        g.Tap(c.button);
        // The fallback is true, so this passes only if false was really stored; a key never
        // written would fail.
        EXPECT_FALSE(g.Store().GetBool(c.key, true));
        EXPECT_EQ(g.TextOf(std::string(c.button) + "Label"), c.shownAfter);
        g.Restart();
        g.Open("SettingsButton");
        EXPECT_EQ(g.TextOf(std::string(c.button) + "Label"), c.shownAfter);
    }
}

TEST(Settings, SoundAndMusicOffSilenceTheirChannels) {
    Game g;
    g.Start();
    EXPECT_EQ(g.Played("Music"), 1) << "the music starts with the game";
    g.Open("SettingsButton");
    g.Tap("MusicButton");
    EXPECT_EQ(g.played.back(), "stop Music") << "music off cuts the loop at once";
    g.Tap("SoundButton");
    // The size counts stops as well as plays, so the 20 seconds that follow must add neither.
    const size_t before = g.played.size();
    g.Tap("SettingsClose");
    g.Advance(20);
    EXPECT_EQ(g.played.size(), before) << "nothing sounds with both off";
    EXPECT_EQ(g.Played("Music"), 1);
}

TEST(Settings, ScientificNotationReachesTheBalanceAndIsStoredAsOne) {
    Game g;
    g.Store().SetDouble(game::keys::Money, 4.2e7);
    g.Start();
    EXPECT_EQ(g.TextOf("MoneyText"), "$42M");
    g.Open("SettingsButton");
    g.Tap("NotationButton");
    // The fallback is 0, so the 1 must have come from the tap.
    EXPECT_EQ(g.Store().GetInt(game::keys::OptNotation, 0), 1);
    EXPECT_EQ(g.TextOf("NotationButtonLabel"), "1.23e6");
    // The balance is read only after the restart, which shows that the notation is taken from the
    // store when a game starts.
    g.Restart();
    EXPECT_EQ(g.TextOf("MoneyText"), "$4.2e7");
}

TEST(Settings, TheStatisticsPageShowsWhatWasGatheredAndItIsKeptOverARestart) {
    Game g;
    g.Store().SetDouble(game::keys::StatPlayTime, 3600);
    g.Store().SetInt(game::keys::StatPrestiges, 2);
    g.Store().SetDouble(game::keys::DepotAmount, 250);
    g.Start();
    g.Advance(60); // a truck leaves at 20 s and sells at the market
    g.Open("SettingsButton");
    g.Tap("StatsTab");
    // The page gets a little over a second to show its figures. By now about 63 s have been
    // played: 3600 + 63 = 3663 s, which is 61 whole minutes, or "1h 01m".
    g.Advance(1.1f);
    EXPECT_EQ(g.TextOf("StatPrestiges"), "2");
    EXPECT_EQ(g.TextOf("StatPlayTime"), "1h 01m"); // an hour stored, a minute played
    // Copied as a number, because the statistics object is asked for anew after the restart. The
    // check for more than zero keeps the later comparison from passing with 0 against 0.
    const double sold = game::PlayStatistics::Instance()->EggsSold;
    EXPECT_GT(sold, 0);
    // Waiting a whole save interval makes sure that a write falls after the figure was noted. More
    // eggs may be sold meanwhile, hence "at least" in the check below.
    g.Advance(game::PlayStatistics::kSaveSeconds); // they are written once a minute
    g.Restart();
    EXPECT_GE(game::PlayStatistics::Instance()->EggsSold, sold);
    EXPECT_GT(game::PlayStatistics::Instance()->PlaySeconds, 3660);
}

TEST(PopupClosing, EscapeAndATapBesideThePopupCloseItATapOnItDoesNot) {
    Game g;
    g.Start();
    g.Open("DepotButton");
    ASSERT_EQ(g.OpenPopup(), "UpgradePipePopup");
    g.Tap("UpgradePipePopupTitle");
    EXPECT_EQ(g.OpenPopup(), "UpgradePipePopup") << "a tap on the panel keeps it open";
    g.PressEscape();
    EXPECT_EQ(g.OpenPopup(), "");

    g.Open("DepotButton");
    ASSERT_EQ(g.OpenPopup(), "UpgradePipePopup");
    g.TapAt({40, 40}); // the dimmed corner below the popup
    EXPECT_EQ(g.OpenPopup(), "");

    // A held Escape closes one popup, not the next one opened while it is held.
    g.Open("SettingsButton");
    // Set directly, since PressEscape would let go of the key again.
    g.Engine().GetInput().SetKey(engine::Key::Escape, true);
    g.Advance(0.1f);
    EXPECT_EQ(g.OpenPopup(), "");
    g.Open("DepotButton");
    // The key has now been down for about 1.2 s, through the tap and the slide-in. A popup that
    // closed on the key's state instead of on a new press would be gone by now.
    g.Advance(0.5f);
    EXPECT_EQ(g.OpenPopup(), "UpgradePipePopup");
}

TEST(FeedbackSounds, APurchaseARefusedTapAndASaleEachHaveTheirSound) {
    Game g;
    // Eggs already in the depot give the trucks something to sell later in the test, without
    // waiting for the floors to produce it.
    g.Store().SetDouble(game::keys::DepotAmount, 250);
    g.Start();
    g.Open("DepotButton");
    g.Tap("DepotUpgradeButton"); // no money yet
    EXPECT_EQ(g.Played("Refused"), 1);
    EXPECT_EQ(g.Played("Buy"), 0);
    // Money is given while the popup stays open, so the same button is refused first and accepted
    // next.
    g.session->Objects().gameController->SetMoneyAmount(1000);
    g.Tap("DepotUpgradeButton");
    EXPECT_EQ(g.Played("Buy"), 1);
    g.Tap("DepotClose");
    g.Advance(60);
    EXPECT_GE(g.Played("Sell"), 1);
}

TEST(Texts, LevelBarNumbersSlowFloorIncomeAndScientificAmounts) {
    EXPECT_EQ(game::LevelProgressText::Caption(0, 3), "0 / 3");
    // The amount reached is rounded down and the goal up, so the bar does not claim progress the
    // player hasn't made: 119.6 of 299.2 reads 119 of 300.
    EXPECT_EQ(game::LevelProgressText::Caption(119.6, 299.2), "119 / 300");
    EXPECT_EQ(game::LevelProgressText::Caption(2.5e6, 8.1e9), "2.5M / 8.1B");

    EXPECT_EQ(game::FloorRateHint::Caption(0.5, 1), "$0.5 / s");
    EXPECT_EQ(game::FloorRateHint::Caption(0.0359, 1), "$0.04 / s");
    EXPECT_EQ(game::FloorRateHint::Caption(0.001, 1), "< $0.01 / s");
    // The second argument multiplies the first: 0.5 × 4000 = 2000, shown as $2K. The caption's
    // cut-off looks at the first argument alone: 1 × 1 gives no text, though this far larger
    // product does.
    EXPECT_EQ(game::FloorRateHint::Caption(0.5, 4000), "$2K / s");
    EXPECT_EQ(game::FloorRateHint::Caption(1, 1), "") << "the floor's own label takes over";
    EXPECT_EQ(game::FloorRateHint::Caption(0, 1), "");

    // Durations are cut, not rounded: 59.9 s stays at 59. From an hour on the seconds go and the
    // minutes take two digits: 3900 s is 65 minutes, so "1h 05m".
    EXPECT_EQ(game::DurationText(59.9), "59s");
    EXPECT_EQ(game::DurationText(200), "3m 20s");
    EXPECT_EQ(game::DurationText(3900), "1h 05m");

    // The notation is a static setting shared by every caller, so the test puts Suffixes back
    // before it ends.
    game::BigNumbers::SetNotation(game::BigNumbers::Notation::Scientific);
    // The last pair is the tricky one: 9.999 rounded to two decimals is 10, which has to carry
    // into the exponent as 1e10, not 10e9. Trailing zeros are dropped, and 999.5 is too small for
    // an exponent.
    const std::pair<double, const char*> amounts[] = {
        {1.234e45, "1.23e45"}, {1500, "1.5e3"}, {1e6, "1e6"}, {999.5, "999.5"}, {9.999e9, "1e10"}};
    for (const auto& [value, text] : amounts) EXPECT_EQ(game::BigNumbers::Get(value, 0), text) << value;
    EXPECT_EQ(game::BigNumbers::Get(1500.0, 1000000), "1,500") << "below the minimum: the whole number";
    game::BigNumbers::SetNotation(game::BigNumbers::Notation::Suffixes);
    EXPECT_EQ(game::BigNumbers::Get(1.234e45, 1000), "1.23QaDc");
}

TEST(Texts, TheWayToTheNextSuperEggTheTimeAwayAndTheDepotsBottleneck) {
    using game::PrestigeProgress;
    // The first super egg comes at 1e15 / 150², the third at 9 times that.
    for (double n : {1.0, 3.0, 150.0, 7777.0}) {
        // EarningsFor must be the exact inverse of SuperEggsAvailable: this amount gives n, and an
        // amount slightly lower gives fewer. The factor 1 - 1e-12 goes further below than
        // nextafter alone, so rounding in the formula cannot lift the result back to n.
        const double at = PrestigeProgress::EarningsFor(n);
        EXPECT_EQ(game::Economy::SuperEggsAvailable(at), n) << n;
        EXPECT_LT(game::Economy::SuperEggsAvailable(std::nextafter(at, 0.0) * (1 - 1e-12)), n) << n;
    }
    // With nothing earned, the whole first step is still to go: 1e15 / 22500 is about 44.44
    // billion.
    EXPECT_EQ(PrestigeProgress::Caption(0),
              "Earn $44.44B more for the first super egg (a restart needs 3). Each adds $0.03 to every egg's price.");
    // Finding the text backwards from position 0 gives 0 only if the caption begins with it. With
    // three super eggs reached, the note about what a restart needs must be gone.
    EXPECT_EQ(PrestigeProgress::Caption(PrestigeProgress::EarningsFor(3)).rfind("Earn $", 0), 0u);
    EXPECT_EQ(PrestigeProgress::Caption(PrestigeProgress::EarningsFor(3)).find("restart"), std::string::npos);

    // The argument is a share of a day: 10800 s of 86400 is 0.125, or three hours. At 1 the cap is
    // reached, and the text no longer names a duration.
    EXPECT_EQ(game::AwayTimeText::Caption(10800.0f / 86400), "You were away 3h 00m. Income counts up to one day.");
    EXPECT_EQ(game::AwayTimeText::Caption(1), "You were away a day or more. Income counts up to one day.");

    using State = game::DepotBottleneck::State;
    struct Case {
        double waiting, capacity, produced, carried;
        State state;
    };
    const Case cases[] = {
        {0, 100, 1, 5, State::Fine},
        {200, 100, 1, 5, State::Fine},        // two loads waiting is still a queue, not a jam
        {201, 100, 1, 5, State::Full},
        {50, 100, 6, 5, State::SlowTrucks},   // the floors outrun the trucks
        {500, 100, 6, 5, State::Full},        // full says more than slow
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::DepotBottleneck::StateFor(c.waiting, c.capacity, c.produced, c.carried), c.state)
            << c.waiting << " " << c.produced;
}

TEST(Texts, FloatingLabelsThatWouldOverlapAreStackedOneAboveTheOther) {
    // Three figures born on the same spot, and one far to the side.
    platform::HeadlessPlatform platform;
    // A bare scene is enough here: the stacker works on the labels under its owner and needs no
    // running game.
    engine::Scene scene(platform.GetEngine());
    engine::GameObject& owner = scene.CreateObject("Floor");
    owner.AddComponent<game::LabelStacker>();
    // The first three are at most 0.3 apart, far less than the width of the text; the one at 12 is
    // clear of them.
    const float xs[] = {0, 0.3f, 0, 12};
    std::vector<engine::Transform*> labels;
    for (float x : xs) {
        engine::GameObject& go = scene.CreateObject("Label", &owner.GetTransform());
        go.GetTransform().SetLocalPosition({x, 0, 0});
        auto& text = go.AddComponent<engine::TextMesh>();
        text.SetCharacterSize(1.3f);
        text.SetText("$3.38M");
        go.AddComponent<game::IncomeTextAnimation>();
        labels.push_back(&go.GetTransform());
    }
    scene.Load();
    platform.Frame(kFrame);
    std::vector<float> ups;
    for (int i = 0; i < 3; ++i) ups.push_back(labels[i]->LocalPosition().z);
    // Which of the three ends up lowest is left open; sorting lets the test check only the gaps
    // between neighbours.
    std::sort(ups.begin(), ups.end());
    // A hair under the character size of 1.3, to allow for float rounding.
    EXPECT_GE(ups[1] - ups[0], 1.29f) << "each label clears the one below it";
    EXPECT_GE(ups[2] - ups[1], 1.29f);
    EXPECT_EQ(labels[3]->LocalPosition().z, 0) << "a label clear of the others stays where it is";

    // A label that joins the owner later, on the far one's spot, is stacked too.
    engine::GameObject& late = scene.CreateObject("Label", &owner.GetTransform());
    late.GetTransform().SetLocalPosition({12, 0, 0});
    auto& text = late.AddComponent<engine::TextMesh>();
    text.SetCharacterSize(1.3f);
    text.SetText("$3.38M");
    late.AddComponent<game::IncomeTextAnimation>();
    platform.Frame(kFrame);
    // Either label of the pair may be the one that moves, so only the distance counts.
    EXPECT_GE(std::abs(late.GetTransform().LocalPosition().z - labels[3]->LocalPosition().z), 1.29f);
}

TEST(FirstTimeHint, PointsAtTheGroundThenAtTheUpgradeAndEndsForGoodWithTheFirstPurchase) {
    Game g;
    g.Start();
    auto* hint = g.session->GetScene().FindObjectOfType<game::FirstTimeHint>();
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->CurrentStep(), game::FirstTimeHint::Step::Tap);
    EXPECT_EQ(g.TextOf("HintCaptionText"), "Tap to speed up the chickens");
    {   // The finger taps; its caption holds still under it (and is not drawn again).
        const auto* hand = hint->Hand->GetComponent<engine::RectTransform>();
        const auto* pill = hint->Caption->GetTransform().Parent()->GetGameObject().GetComponent<engine::RectTransform>();
        ASSERT_TRUE(hand && pill);
        const engine::Rect still = pill->CanvasRect();
        std::vector<float> handYs;
        // 48 frames are 0.8 s. The time advances in the loop's last part, so the position before
        // the first step is checked too.
        for (int frame = 0; frame < 48; ++frame, g.Advance(kFrame)) { // most of a tap
            handYs.push_back(hand->CanvasRect().y);
            EXPECT_EQ(pill->CanvasRect(), still);
            // Canvas y counts upwards, so a smaller y is lower on the screen.
            EXPECT_LT(still.Center().y, hand->CanvasRect().y) << "under the hand";
        }
        EXPECT_GT(*std::ranges::max_element(handYs) - *std::ranges::min_element(handYs), 5) << "the finger taps";
    }
    engine::Camera* camera = engine::Camera::Main();
    // A spot on the ground beside the floor's centre, away from the buttons, so the tap speeds up
    // the chickens and buys nothing.
    const engine::Vec3 yard = g.session->Objects().floorManager->Floors[0]->GetTransform().Position() +
                              engine::Vec3{8, 0, 0};
    g.TapAt(camera->WorldToScreenPoint(yard));
    EXPECT_EQ(hint->CurrentStep(), game::FirstTimeHint::Step::Upgrade);
    EXPECT_EQ(g.TextOf("HintCaptionText"), "Upgrade the floor");

    // The money comes only now, so that the coming tap in the popup is a purchase and not a
    // refusal.
    g.session->Objects().gameController->SetMoneyAmount(100);
    g.TapAt(camera->WorldToScreenPoint(
        g.session->Objects().floorManager->Floors[0]->UpgradeButton->GetTransform().Position()));
    g.Advance(0.5f);
    ASSERT_EQ(g.OpenPopup(), "UpgradeFloorPopup");
    EXPECT_FALSE(hint->Hand->ActiveSelf()) << "out of the popup's way";
    g.Tap("FloorUpgradeButton");
    ASSERT_EQ(g.session->Objects().floorManager->Floors[0]->Level, 2) << "the upgrade was bought";
    EXPECT_EQ(hint->CurrentStep(), game::FirstTimeHint::Step::Done);
    EXPECT_FALSE(hint->Hand->ActiveSelf());
    EXPECT_TRUE(g.Store().GetBool(game::keys::HintDone, false));
    g.Restart();
    // The scene's Find is used because nothing should be found. The stored HintDone is what keeps
    // the hint away in the new session.
    EXPECT_EQ(g.session->GetScene().Find("HintHand"), nullptr) << "hidden from the start";
}

TEST(Texts, TheLockedNewFloorSlotSaysWhichLevelUnlocksItAndItsPrice) {
    Game g;
    g.Store().SetInt(game::keys::FloorsAmount, 2);
    g.Store().SetInt(game::keys::PlayerLevel, 8);
    g.Start();
    g.ads->Rewarded().FinishLoad(); // the free-floor offer shows the slot two levels early
    g.Advance(0.5f);
    auto* lock = g.session->GetScene().FindObjectOfType<game::NewFloorLock>();
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->Needs->Text(), "Level 10 unlocks this floor");
    EXPECT_EQ(lock->Price->Text().rfind("$", 0), 0u);
    // Two steps, from level 8 to 10, and then a few frames for the label to follow.
    g.session->Objects().playerLevel->DoLevelup();
    g.session->Objects().playerLevel->DoLevelup();
    g.Advance(0.1f);
    EXPECT_EQ(lock->Needs->Text(), "") << "the buy button takes over at level 10";
}

TEST(Texts, ASlowFloorShowsItsIncomeBesideTheEmptyLabel) {
    Game g;
    g.Start();
    // A new game's first floor earns less than $1 a second, so its own label stays empty and the
    // hint shows the rate instead.
    game::Floor& floor = *g.session->Objects().floorManager->Floors[0];
    EXPECT_EQ(floor.ProductivityText->Text(), "");
    auto* hint = floor.GetTransform().Find("RateHint")->GetGameObject().GetComponent<engine::TextMesh>();
    EXPECT_EQ(hint->Text(), "$0.04 / s");
}

TEST(PurchaseFeedback, TheBalanceCountsUpToARaiseAndShowsALowerBalanceAtOnce) {
    Game g;
    g.Start();
    game::GameController& gc = *g.session->Objects().gameController;
    ASSERT_EQ(g.TextOf("MoneyText"), "$0");
    // The balance itself changes at once; only the text lags behind. No frame has run before the
    // next check, so the old figure is still shown.
    gc.SetMoneyAmount(5000);
    EXPECT_EQ(g.TextOf("MoneyText"), "$0") << "the count starts from what was shown";
    g.Advance(0.1f);
    const std::string midway = g.TextOf("MoneyText");
    EXPECT_NE(midway, "$0");
    EXPECT_NE(midway, "$5,000");
    // 0.35 s after the raise the count must be over, ending on the balance's normal text and not
    // on a rounded step of the count.
    g.Advance(0.25f);
    EXPECT_EQ(g.TextOf("MoneyText"), "$5,000") << "settled on the balance's own text";
    EXPECT_EQ(gc.MoneyAmount(), 5000);
    gc.SetMoneyAmount(1200);
    EXPECT_EQ(g.TextOf("MoneyText"), "$1,200") << "a purchase shows at once";
    // A raise during a count goes on from the figure shown, and still ends exactly.
    gc.SetMoneyAmount(3000);
    // The second raise comes while the text is still on its way from 1200 to 3000, so the count
    // has to take a new target without jumping or stopping at the old one.
    g.Advance(0.1f);
    gc.SetMoneyAmount(3.5e9);
    g.Advance(0.35f);
    EXPECT_EQ(g.TextOf("MoneyText"), "$3.5B");
}

TEST(PurchaseFeedback, TheFloorOrDepotBoughtPulsesAndANewFloorGetsConfetti) {
    Game g;
    g.Store().SetDouble(game::keys::Money, 1000);
    g.Store().SetInt(game::keys::PlayerLevel, 12); // the second floor is for sale
    g.Store().SetDouble(game::keys::DepotAmount, 250);
    g.Start();
    game::FloorManager& floors = *g.session->Objects().floorManager;
    // Floors and the depot are different types, so the lambda is generic; the word "template" is
    // needed because the type of c is not known until it is called. The result may be null, which
    // is why it is asserted first.
    auto pulse = [](auto& c) { return c.template GetComponent<game::PurchasePulse>(); };
    auto* confetti = g.session->GetScene().Find("Confetti")->GetComponent<engine::ParticleEmitter>();
    game::Depot& depot = *g.session->Objects().depot;
    ASSERT_TRUE(pulse(*floors.Floors[0]) && pulse(depot) && confetti);
    EXPECT_FALSE(pulse(*floors.Floors[0])->Pulsing()) << "a loaded game is not a purchase";

    engine::Camera* camera = engine::Camera::Main();
    g.TapAt(camera->WorldToScreenPoint(floors.Floors[0]->UpgradeButton->GetTransform().Position()));
    g.Advance(0.5f);
    g.Tap("FloorUpgradeButton");
    EXPECT_TRUE(pulse(*floors.Floors[0])->Pulsing());
    EXPECT_FALSE(pulse(depot)->Pulsing());
    // Close the popup, then let a second pass, so the pulse has ended and the depot button can be
    // tapped.
    g.Tap("FloorClose");
    g.Advance(1);
    EXPECT_FALSE(pulse(*floors.Floors[0])->Pulsing());

    g.Open("DepotButton");
    g.Tap("DepotUpgradeButton");
    EXPECT_TRUE(pulse(depot)->Pulsing());
    g.Tap("DepotClose");
    g.Advance(1);

    // Two upgrades have been bought by now, and neither set off confetti: that is kept for new
    // floors.
    EXPECT_EQ(confetti->AliveCount(), 0);
    g.TapAt(camera->WorldToScreenPoint(floors.BuyNewFloorButton->GetTransform().Position()));
    ASSERT_EQ(floors.Floors.size(), 2u);
    EXPECT_TRUE(pulse(*floors.Floors[1])->Pulsing());
    EXPECT_GT(confetti->AliveCount(), 0);
    g.Advance(2);
    EXPECT_EQ(confetti->AliveCount(), 0) << "a short burst";

    g.Advance(game::PlayStatistics::kSaveSeconds);
    g.Restart();
    // The manager is fetched again, since the reference above belonged to the session that Restart
    // destroyed.
    ASSERT_EQ(g.session->Objects().floorManager->Floors.size(), 2u);
    EXPECT_EQ(g.session->GetScene().Find("Confetti")->GetComponent<engine::ParticleEmitter>()->AliveCount(), 0)
        << "floors loaded are not celebrated";
}

TEST(PurchaseFeedback, TheNewFloorSlotScrollsIntoViewOnceAboveTheBottomButtons) {
    Game g;
    g.Store().SetInt(game::keys::FloorsAmount, 2);
    g.Store().SetInt(game::keys::PlayerLevel, 8); // the third floor needs level 10
    g.Start();
    game::FloorManager& floors = *g.session->Objects().floorManager;
    engine::Transform& camera = engine::Camera::Main()->GetTransform();
    ASSERT_FALSE(floors.EmptyFloor->GetGameObject().ActiveSelf());
    // The camera's height on the column before the slot appears; a smaller z is further down. Both
    // later checks measure from here.
    const float top = camera.Position().z;

    g.ads->Rewarded().FinishLoad(); // the free-floor offer shows the slot
    g.Advance(1);
    ASSERT_TRUE(floors.EmptyFloor->GetGameObject().ActiveSelf());
    EXPECT_LT(camera.Position().z, top - 5) << "scrolled down to the slot";
    auto* bar = g.Find("DepotButton").GetComponent<engine::RectTransform>();
    // Canvas units times the scale give screen units, so the bar can be compared with the slot's
    // edge as the camera projects it.
    const float barTop = bar->CanvasRect().YMax() * bar->CanvasScale();
    const engine::Vec3 slot = floors.EmptyFloor->Position();
    // The slot's position is its middle, so half a floor's depth below it is the edge nearest the
    // buttons.
    const float slotBottom =
        engine::Camera::Main()->WorldToScreenPoint({slot.x, 0, slot.z - floors.FloorDepth() / 2}).y;
    EXPECT_GE(slotBottom, barTop) << "its whole depth above the bottom buttons";

    // A drag back up the column is the player's choice: the slot does not pull the camera back.
    const engine::Vec2 from{540, 1500}; // screen y counts up: the finger moves down the screen
    g.Engine().GetInput().PointerDown(0, from);
    // 30 moves of 40 units, one a frame, take the finger from y 1500 to 300 in half a second. The
    // release is at that same last point, so it adds no jump.
    for (int i = 1; i <= 30; ++i) {
        g.Engine().GetInput().PointerMove(0, {from.x, from.y - 40.0f * static_cast<float>(i)});
        g.Advance(kFrame);
    }
    g.Engine().GetInput().PointerUp(0, {from.x, from.y - 1200});
    // Three more seconds give a camera that still followed the slot time to go back down, which
    // the check would then catch.
    g.Advance(3);
    EXPECT_GT(camera.Position().z, top - 5);
}

TEST(Chickens, WaitAtTheExitFacingTheHatcheryAndWalkFacingTheirWay) {
    Game g;
    g.Store().SetInt(game::keys::PlayerLevel, 12);
    g.Store().SetInt(game::keys::FloorsAmount, 3);
    g.Start();
    int waiting = 0, walking = 0;
    // Two looks, 4 s apart, to meet chickens in different moments of their walk. The totals at the
    // end make sure that both cases were really seen, as the checks inside would pass with no
    // chickens at all.
    for (int round = 0; round < 2; ++round) {
        for (auto& floor : g.session->Objects().floorManager->Floors)
            for (auto& chicken : floor->Chickens) {
                const engine::Vec3 v = chicken->Agent().Velocity();
                const engine::Vec3 facing = chicken->GetTransform().Forward();
                // Below this speed a chicken counts as standing, since a tiny velocity gives no
                // reliable heading. A dot product above 0.9 allows about 25 degrees between body
                // and path, enough for a chicken in a turn.
                if (v.Magnitude() > 0.1f) {
                    ++walking;
                    EXPECT_GT(engine::Vec3::Dot(facing, v / v.Magnitude()), 0.9f) << "faces its heading";
                } else if (chicken->CurrentState == game::Chicken::State::Forward) {
                    // Only standing chickens in the Forward state are checked for facing the
                    // hatchery. The limit of -0.99 leaves about 8 degrees, much stricter than for
                    // a walking one.
                    ++waiting;
                    EXPECT_LT(facing.x, -0.99f) << "faces the hatchery on the floor's left";
                }
            }
        g.Advance(4);
    }
    EXPECT_GT(waiting, 0);
    EXPECT_GT(walking, 0);
}

} // namespace
