// Progress across runs of the desktop game, with its store file in the user's data
// folder: quitting (a closed window, SIGTERM, SIGINT, SIGHUP) saves the whole state and
// the next start carries on from it; a kill (SIGKILL) loses only what happened after the
// game's last save (it saves every 30 s of play, when paused and when it quits).
#include "apps/eggtower/DesktopGame.h"
#include "tests/desktop/DesktopRun.h"

#include "game/core/GameController.h"
#include "game/core/SaveKeys.h"
#include "game/production/Floor.h"
#include "game/production/FloorManager.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace desktop::tests {
namespace {

// Frames of a tenth of a second keep these runs of a minute of play short.
constexpr float kStep = 0.1f;

std::unique_ptr<engine::PreferencesStore> LoadStore(const std::filesystem::path& xdg) {
    auto store = eggtower::DesktopGame::OpenStore(xdg / "eggtower");
    store->Load();
    return store;
}

// A player with two floors, money, and a full depot whose fast trucks (level 200: one
// every 6.7 s, 7 s to the market) sell well within the first 30 s.
void WritePreset(const std::filesystem::path& xdg) {
    auto store = LoadStore(xdg);
    store->SetDouble(game::keys::Money, 1000);
    store->SetDouble(game::keys::DepotAmount, 300);
    store->SetInt(game::keys::DepotLevel, 200);
    store->SetInt(game::keys::FloorsAmount, 2);
    store->SetInt(game::keys::Floor(1), 20);
    store->SetInt(game::keys::Floor(2), 5);
    store->SetInt(game::keys::PlayerLevel, 6);
    ASSERT_TRUE(store->Flush());
}

// Runs the game's own binary for a number of frames; it quits as a closed window does.
int RunGame(const std::filesystem::path& xdg, int frames) {
    const std::string command =
        "XDG_DATA_HOME='" + xdg.string() + "' SDL_VIDEODRIVER=dummy '" EGG_EGGTOWER_BINARY "' --frames " +
        std::to_string(frames) + " --fixed-delta " + std::to_string(kStep) + " --no-audio > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DesktopProgress, QuittingAndStartingAgainCarriesOnFromTheLastSave) {
    TempFolder data;
    WritePreset(data.Path());

    // 33 s of play: saved at 30 s, then again at the quit.
    ASSERT_EQ(RunGame(data.Path(), 330), 0);
    auto first = LoadStore(data.Path());
    const double money = first->GetDouble(game::keys::Money, -1);
    const double sold = first->GetDouble(game::keys::PlayerTotalSold, -1);
    EXPECT_GT(money, 1000) << "the first truck's sale was saved";
    EXPECT_GT(sold, 0);
    EXPECT_GT(first->GetDouble(game::keys::Timestamp, 0), 1.7e9) << "the quit wrote the clock's time";
    EXPECT_EQ(first->GetInt(game::keys::FloorsAmount, 0), 2);
    EXPECT_EQ(first->GetInt(game::keys::Floor(1), 0), 20);

    // The next start loads all that: its own save at 30 s has at least as much of everything.
    ASSERT_EQ(RunGame(data.Path(), 320), 0);
    auto second = LoadStore(data.Path());
    EXPECT_GE(second->GetDouble(game::keys::Money, -1), money);
    EXPECT_GE(second->GetDouble(game::keys::PlayerTotalSold, -1), sold);
    EXPECT_GE(second->GetDouble(game::keys::LifetimeMoney, -1),
              first->GetDouble(game::keys::LifetimeMoney, 0));
    EXPECT_EQ(second->GetInt(game::keys::FloorsAmount, 0), 2);
    EXPECT_EQ(second->GetInt(game::keys::Floor(1), 0), 20);
    EXPECT_EQ(second->GetInt(game::keys::Floor(2), 0), 5);
    EXPECT_EQ(second->GetInt(game::keys::PlayerLevel, 0), 6);
}

// What the killed game knew, sent to the test through a pipe just before the kill.
struct LastWords {
    int saves = 0;
    double savedMoney = 0, savedTimestamp = 0, savedAtSeconds = 0;
    double moneyAtKill = 0, killedAtSeconds = 0;
};

// Plays the desktop game (the app's own wiring) and kills the process at `killFrame`.
// The desktop game in this (child) process over the data folder, for at most `frames`.
struct ChildGame {
    ChildGame(const std::filesystem::path& xdg, int frames) : app(Options(xdg, frames)) {
        if (app.Open(engine) != 0) _exit(3);
        game = std::make_unique<eggtower::DesktopGame>(app, engine);
    }
    static platform::SdlApp::Options Options(const std::filesystem::path& xdg, int frames) {
        setenv("XDG_DATA_HOME", xdg.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        platform::SdlApp::Options options;
        options.fixedDelta = kStep;
        options.audio = false;
        options.frames = frames;
        return options;
    }
    engine::Engine engine;
    platform::SdlApp app;
    std::unique_ptr<eggtower::DesktopGame> game;
};

[[noreturn]] void PlayAndGetKilled(const std::filesystem::path& xdg, int killFrame, int reportFd) {
    ChildGame child(xdg, killFrame + 10);
    eggtower::DesktopGame& game = *child.game;
    game::GameController* controller = game.Session().Objects().gameController.Get();
    LastWords words;
    int frame = 0;
    auto saved = controller->OnGameSave.Subscribe([&] {
        ++words.saves;
        words.savedMoney = controller->MoneyAmount();
        words.savedTimestamp = game.Store().GetDouble(game::keys::Timestamp, 0);
        words.savedAtSeconds = frame * kStep;
    });
    game.Run([&](int f) {
        frame = f;
        if (f < killFrame) return;
        words.moneyAtKill = controller->MoneyAmount();
        words.killedAtSeconds = f * kStep;
        if (write(reportFd, &words, sizeof words) != sizeof words) _exit(4);
        raise(SIGKILL);
    });
    _exit(5); // not reached: the game ran out of frames before the kill
}

TEST(DesktopProgress, AKillLosesOnlyWhatCameAfterTheLastSave) {
    GTEST_FLAG_SET(death_test_style, "fast"); // the child must see this test's folder and pipe
    TempFolder data;
    WritePreset(data.Path());
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    // 50 s of play: one save at 30 s, and sales after it that no save has seen.
    EXPECT_EXIT(PlayAndGetKilled(data.Path(), 500, report[1]), testing::KilledBySignal(SIGKILL), "");
    close(report[1]);
    LastWords words;
    const ssize_t got = read(report[0], &words, sizeof words);
    close(report[0]);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof words)) << "the game reported before it was killed";

    ASSERT_EQ(words.saves, 1);
    EXPECT_NEAR(words.savedAtSeconds, 30, 0.5);
    EXPECT_GT(words.savedMoney, 1000);
    EXPECT_GT(words.moneyAtKill, words.savedMoney) << "money earned after the save, which the kill loses";
    // The store holds exactly the last save: nothing older, nothing half-written.
    auto store = LoadStore(data.Path());
    EXPECT_EQ(store->GetDouble(game::keys::Money, -1), words.savedMoney);
    EXPECT_EQ(store->GetDouble(game::keys::Timestamp, -1), words.savedTimestamp);
    EXPECT_EQ(store->GetInt(game::keys::FloorsAmount, 0), 2);
    EXPECT_LT(words.killedAtSeconds - words.savedAtSeconds, 30) << "at most one save interval is lost";
}

// Closing the window 5 s after an upgrade: the next start finds the upgrade and the
// money it cost, not the state of the last periodic save.
TEST(DesktopProgress, ClosingTheWindowKeepsAPurchaseMadeJustBefore) {
    DesktopRun run([](engine::PreferencesStore& store) {
        store.SetDouble(game::keys::Money, 1000);
        store.SetInt(game::keys::Floor(1), 5);
    });
    ASSERT_TRUE(run.Opened());
    double price = 0;
    run.At(5, [&] { run.Click("UpgradeButton"); }); // the first floor's, in the world
    run.At(20, [&] {
        price = game::FloorManager::Instance()->Floors[0]->GetLevelUpgradePrice(5);
        run.Click("FloorUpgradeButton");
    });
    run.At(22, [&] {
        EXPECT_EQ(game::FloorManager::Instance()->Floors[0]->Level, 6);
        run.Click("FloorClose");
    });
    run.At(122, [] {
        SDL_Event quit{};
        quit.type = SDL_QUIT; // what closing the window sends
        SDL_PushEvent(&quit);
    });
    run.At(200, [] { ADD_FAILURE() << "the game did not quit"; });
    EXPECT_EQ(run.Play(), 0);
    EXPECT_EQ(run.Store().GetInt(game::keys::Floor(1), 0), 6);
    EXPECT_EQ(run.Store().GetDouble(game::keys::Money, 0), 1000 - price);
    EXPECT_GT(run.Store().GetDouble(game::keys::Timestamp, 0), 1.7e9);
}

// What the game saved when asked to end by a signal, sent to the test through a pipe.
struct SavedAtEnd {
    int saves = 0;
    double savedMoney = 0, moneyAtSignal = 0;
};

// Plays the desktop game and sends the process `signal` at `frame`; exits with 0 once
// the game has quit.
[[noreturn]] void PlayAndGetSignalled(const std::filesystem::path& xdg, int frame, int signal, int reportFd) {
    SavedAtEnd words;
    {
        ChildGame child(xdg, frame + 50);
        eggtower::DesktopGame& game = *child.game;
        game::GameController* controller = game.Session().Objects().gameController.Get();
        auto saved = controller->OnGameSave.Subscribe([&] {
            ++words.saves;
            words.savedMoney = controller->MoneyAmount();
        });
        int ran = 0;
        game.Run([&](int f) {
            ran = f;
            if (f != frame) return;
            words.moneyAtSignal = controller->MoneyAmount();
            raise(signal);
        });
        if (ran >= frame + 50) _exit(6); // the signal did not end the game
    }
    if (write(reportFd, &words, sizeof words) != sizeof words) _exit(4);
    _exit(0);
}

TEST(DesktopProgress, ASessionEndingBySignalSavesTheWholeState) {
    GTEST_FLAG_SET(death_test_style, "fast");
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        TempFolder data;
        WritePreset(data.Path());
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        // 20 s of play: sales, and no periodic save yet.
        EXPECT_EXIT(PlayAndGetSignalled(data.Path(), 200, signal, report[1]), testing::ExitedWithCode(0), "");
        close(report[1]);
        SavedAtEnd words;
        const ssize_t got = read(report[0], &words, sizeof words);
        close(report[0]);
        ASSERT_EQ(got, static_cast<ssize_t>(sizeof words));
        EXPECT_EQ(words.saves, 1) << "the quit's save only";
        EXPECT_GT(words.moneyAtSignal, 1000) << "trucks sold before the signal";
        auto store = LoadStore(data.Path());
        EXPECT_EQ(store->GetDouble(game::keys::Money, -1), words.savedMoney);
        EXPECT_GE(words.savedMoney, words.moneyAtSignal);
        EXPECT_GT(store->GetDouble(game::keys::PlayerTotalSold, 0), 0);
    }
}

} // namespace
} // namespace desktop::tests
