// The desktop game on a disk that fails: the store's writes, syncs or renames fail as a
// full disk or a read-only folder makes them fail. The game keeps the old save, tries
// again only at its next save point (not every frame), shows the player a banner with
// the reason until a save works again, and a quit whose save fails exits with status 1.
#include "apps/eggtower/DesktopGame.h"
#include "tests/desktop/DesktopRun.h"

#include "engine/log/Log.h"
#include "game/core/SaveKeys.h"
#include "game/scene/SaveFailureBanner.h"
#include "platform/posix/FileStorage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace desktop::tests {
namespace {

constexpr float kStep = 0.1f;

// System calls that fail, while `failing` is set, at one step of a save.
struct FailingDisk {
    enum class Step { Write, FullDisk, Sync, Rename };
    Step step;
    int error;
    bool failing = true;
    int failedCalls = 0;

    platform::FileStorage::SystemCalls Calls() {
        auto calls = platform::FileStorage::SystemCalls::Posix();
        const auto posix = calls;
        calls.write = [this, posix](int fd, const void* data, size_t size) -> ssize_t {
            if (failing && step == Step::FullDisk && size > 1) return posix.write(fd, data, size / 2); // then full
            if (failing && (step == Step::Write || step == Step::FullDisk)) return Fail();
            return posix.write(fd, data, size);
        };
        calls.fsync = [this, posix](int fd) { return failing && step == Step::Sync ? Fail() : posix.fsync(fd); };
        calls.rename = [this, posix](const char* from, const char* to) {
            return failing && step == Step::Rename ? Fail() : posix.rename(from, to);
        };
        return calls;
    }
    int Fail() {
        ++failedCalls;
        errno = error;
        return -1;
    }
};

TEST(DesktopSaveFailure, BacksOffTellsThePlayerAndExitsWithStatusOne) {
    struct Case {
        const char* name;
        FailingDisk::Step step;
        int error;
        const char* reason;
    };
    const Case cases[] = {
        {"write", FailingDisk::Step::Write, EIO, "Input/output error"},
        {"full disk", FailingDisk::Step::FullDisk, ENOSPC, "No space left on device"},
        {"fsync", FailingDisk::Step::Sync, EIO, "Input/output error"},
        {"rename in a read-only folder", FailingDisk::Step::Rename, EROFS, "Read-only file system"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder data;
        setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        const std::filesystem::path folder = data / "eggtower";
        {
            auto good = eggtower::DesktopGame::OpenStore(folder);
            good->SetDouble(game::keys::Money, 1234);
            ASSERT_TRUE(good->Flush());
        }
        FailingDisk disk{c.step, c.error};
        auto store = std::make_unique<engine::PreferencesStore>(
            std::make_unique<platform::FileStorage>(eggtower::DesktopGame::StoreFile(folder), disk.Calls()),
            std::make_shared<platform::SodiumAuthenticator>(game::Settings::Get().storeKey));

        engine::Engine engine;
        platform::SdlApp::Options options;
        options.fixedDelta = kStep;
        options.audio = false;
        options.frames = 650; // 65 s: saves at 30 s and 60 s, then the quit
        platform::SdlApp app(options);
        ASSERT_EQ(app.Open(engine), 0);
        engine::LogCapture log;
        int status = 0;
        bool shownAt35 = false, shownAt62 = true, shownAt64 = false;
        std::string messageAt35;
        int failedBy45 = 0;
        {
            eggtower::DesktopGame game(app, engine, std::move(store));
            game::SaveFailureBanner& banner = *game.Session().Objects().saveFailureBanner;
            status = game.Run([&](int frame) {
                if (frame == 350) {
                    shownAt35 = banner.Strip->ActiveSelf();
                    messageAt35 = banner.Message->GetText();
                }
                if (frame == 450) {
                    failedBy45 = disk.failedCalls;
                    disk.failing = false; // the disk works again before the save at 60 s
                }
                if (frame == 620) shownAt62 = banner.Strip->ActiveSelf();
                if (frame == 630) disk.failing = true; // and fails again for the quit
                if (frame == 640) {
                    game.Store().SetDouble("probe", 1); // a save point: the banner comes back
                }
                if (frame == 645) shownAt64 = banner.Strip->ActiveSelf();
            });
        }
        // The save at 30 s failed once (a full disk: the half write, then the failing one), and
        // nothing tried again every frame until the disk came back.
        EXPECT_EQ(failedBy45, 1);
        EXPECT_TRUE(shownAt35);
        EXPECT_EQ(messageAt35, std::string("Progress cannot be saved: ") + c.reason);
        EXPECT_FALSE(shownAt62) << "the save at 60 s worked";
        EXPECT_TRUE(shownAt64);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(log.Count("The game quits without saving: progress cannot be saved: " + std::string(c.reason)), 1);
        // The old save was never damaged: the one from 60 s is there, whole.
        auto after = eggtower::DesktopGame::OpenStore(folder);
        EXPECT_EQ(after->Load(), engine::PreferencesStore::LoadResult::Primary);
        EXPECT_GT(after->GetDouble(game::keys::Timestamp, 0), 0);
    }
}

} // namespace
} // namespace desktop::tests

namespace desktop::tests {
namespace {

TEST(DesktopSaveFailure, TheGamesOwnBinaryExitsWithStatusOneWhenNothingCanBeSaved) {
    TempFolder data;
    // A folder where the store writes its new copy: every save fails, as in a read-only
    // folder (which root, who runs the tests, could write to anyway).
    std::filesystem::create_directories(data / "eggtower" / "preferences.tmp");
    const std::string command = "XDG_DATA_HOME='" + data.Path().string() + "' SDL_VIDEODRIVER=dummy '" EGG_EGGTOWER_BINARY
                                "' --frames 20 --fixed-delta 0.1 --no-audio > /dev/null 2>" +
                                (data / "errors").string();
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    int lines = 0;
    for (const std::string& line : TempFolder::ReadLines(data / "errors"))
        lines += line.find("The game quits without saving: progress cannot be saved: Is a directory") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

} // namespace
} // namespace desktop::tests

namespace desktop::tests {
namespace {

// Starts the game's binary on a data folder for a few frames; its exit status, or -1 when
// it had to be stopped (a start-up that hangs).
int RunBriefly(const TempFolder& data) {
    const std::string command = "timeout 20 env XDG_DATA_HOME='" + data.Path().string() +
                                "' SDL_VIDEODRIVER=dummy '" EGG_EGGTOWER_BINARY
                                "' --frames 5 --fixed-delta 0.1 --no-audio > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 124) return -1;
    return WEXITSTATUS(status);
}

TEST(DesktopDataFiles, SomethingOtherThanAFileInAnyDataFilesPlaceNeitherHangsNorIsReadWhole) {
    struct Case {
        const char* file;
        const char* what; // "fifo", "zero" (a link to /dev/zero) or "huge" (a sparse 500 MB file)
        int status;       // the store's own files cannot be replaced, so nothing can be saved
    };
    const Case cases[] = {
        {"preferences", "fifo", 1},      {"preferences.bak", "fifo", 0},   {"analytics.jsonl", "fifo", 0},
        {"backend/accounts.txt", "fifo", 0}, {"device-id", "fifo", 0},     {"device-id", "zero", 0},
        {"backend/accounts.txt", "huge", 0}, {"preferences", "zero", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.what);
        TempFolder data;
        const std::filesystem::path path = data / "eggtower" / c.file;
        std::filesystem::create_directories(path.parent_path());
        const std::string what = c.what;
        if (what == "fifo") {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        } else if (what == "zero") {
            std::filesystem::create_symlink("/dev/zero", path);
        } else {
            std::ofstream(path).close();
            std::filesystem::resize_file(path, 500u * 1024 * 1024);
        }
        EXPECT_EQ(RunBriefly(data), c.status);
    }
}

} // namespace
} // namespace desktop::tests
