/*
 * Exercises login and server-time requests on two in-process backends, one that keeps its accounts
 * in a text file and one whose answers a test scripts, then the retry waits and error texts for
 * HTTP replies. A test sends a request with a Probe's callbacks and finds the answer only after
 * draining a MainThreadQueue, so many tests assert silence before Drain() and results after it.
 * The embedded tests mimic a restart by building another backend on the same temporary folder, and
 * control time through a clock held in the fixture. A Probe has to outlive the answers still
 * queued for it. The retry tests at the end need neither queue nor probe.
 */
#include "sdk/backend/BackendClient.h"
#include "sdk/backend/EmbeddedBackend.h"
#include "sdk/backend/HttpReply.h"
#include "sdk/backend/ScriptedBackend.h"

#include "tests/support/TempFolder.h"
#include "engine/log/Log.h"
#include "engine/loop/MainThreadQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace {

using testing_support::TempFolder;
using namespace std::chrono_literals;

// What a request's callbacks received.
struct Probe {
    // A count rather than a flag, so a login answered twice shows up as 2 and fails the checks for
    // 1.
    int successes = 0;
    // Kept in arrival order, so one probe can serve several requests and the test can compare the
    // whole sequence.
    std::vector<sdk::ServerTime> times;
    std::vector<sdk::BackendError> errors;

    // The callbacks capture the address of this Probe. Copying or moving it while an answer is
    // queued would leave the callback writing to the old object.
    sdk::BackendClient::OnSuccess Success() {
        return [this] { ++successes; };
    }
    sdk::BackendClient::OnTime Time() {
        return [this](sdk::ServerTime time) { times.push_back(time); };
    }
    sdk::BackendClient::OnError Error() {
        return [this](const sdk::BackendError& error) { errors.push_back(error); };
    }
    // Zero means nothing has arrived yet, whichever callback was expected. The cast keeps
    // comparisons with plain int literals signed.
    int Answers() const { return successes + static_cast<int>(times.size() + errors.size()); }
    // The placeholder avoids front() on an empty vector, so this can be streamed into a failure
    // message even when the request succeeded.
    std::string FirstError() const { return errors.empty() ? std::string("<none>") : errors.front().message; }
};

enum class LoginKind { Android, IOS, Custom };

const char* Name(LoginKind kind) {
    switch (kind) {
    case LoginKind::Android:
        return "android";
    case LoginKind::IOS:
        return "ios";
    case LoginKind::Custom:
        return "custom";
    }
    // Reached only by a value outside the enumerators. Leaving out a default case lets compilers
    // warn when a new kind has no name here.
    return "?";
}

// Maintained by hand: a kind added to the enum but not here is silently skipped by the tests that
// loop over the kinds.
constexpr LoginKind AllKinds[] = {LoginKind::Android, LoginKind::IOS, LoginKind::Custom};

// Lets one test body run for each login kind. The title reaches only the two device logins; for
// Custom it is dropped, because that call takes none.
void Login(sdk::BackendClient& backend, LoginKind kind, const std::string& id, bool createAccount,
           Probe& probe, const std::string& titleId = "EggTower") {
    switch (kind) {
    case LoginKind::Android:
        backend.LoginWithAndroidDeviceId(titleId, id, createAccount, probe.Success(), probe.Error());
        break;
    case LoginKind::IOS:
        backend.LoginWithIOSDeviceId(titleId, id, createAccount, probe.Success(), probe.Error());
        break;
    case LoginKind::Custom:
        backend.LoginWithCustomId(id, createAccount, probe.Success(), probe.Error());
        break;
    }
}

// ---- Error reports -------------------------------------------------------------------

TEST(BackendErrorTest, ReportNamesTheRequestTheMessageAndTheDetails) {
    // The report is the request name, " failed: " and the message, with the details on a second
    // line. Without details there is no trailing line break, as the "boom" case shows.
    const auto error = sdk::MakeBackendError("GetServerTime", "not logged in", "Log in first.");
    EXPECT_EQ(error.message, "not logged in");
    EXPECT_EQ(error.report, "GetServerTime failed: not logged in\nLog in first.");
    EXPECT_EQ(sdk::MakeBackendError("LoginWithCustomId", "boom").report, "LoginWithCustomId failed: boom");
}

// ---- Embedded backend ----------------------------------------------------------------

class EmbeddedBackendTest : public ::testing::Test {
protected:
    // The clock lambda reads m_now at each call, so a test that changes m_now later also moves the
    // time of a backend that is already running.
    std::unique_ptr<sdk::EmbeddedBackend> Start(const std::filesystem::path& folder) {
        return std::make_unique<sdk::EmbeddedBackend>(m_queue, folder, [this] { return m_now; });
    }
    // Uses the fixture's folder each time, so a second backend in the same test finds the accounts
    // the first one stored.
    std::unique_ptr<sdk::EmbeddedBackend> Start() { return Start(m_folder.Path()); }
    // Logs in on a freshly started backend (as after a restart) and drains once.
    Probe LoginAfterRestart(LoginKind kind, const std::string& id, bool createAccount,
                            const std::string& titleId = "EggTower") {
        // The backend lives only for this call. Draining before the return matters: the callbacks
        // point at the local probe, and the caller should receive it with the answer already in
        // it.
        auto backend = Start();
        Probe probe;
        Login(*backend, kind, id, createAccount, probe, titleId);
        m_queue.Drain();
        return probe;
    }
    // Counts over the whole test so far, not since the last call, so an unchanged number later
    // means no new warning.
    int Warnings() const {
        int n = 0;
        for (const auto& line : m_log.Lines())
            if (line.level == engine::LogLevel::Warning) ++n;
        return n;
    }

    // Members are destroyed in reverse order, so the log capture and the folder outlast the queue
    // and any tasks left in it.
    engine::LogCapture m_log;
    TempFolder m_folder;
    engine::MainThreadQueue m_queue;
    // The 123 ms tail makes an answer rounded to whole seconds fail the equality checks.
    sdk::ServerTime m_now{1'700'000'000'123ms};
};

TEST_F(EmbeddedBackendTest, FirstLoginCreatesTheAccountAndALaterRunFindsIt) {
    for (const auto kind : AllKinds) {
        SCOPED_TRACE(Name(kind));
        auto backend = Start();
        Probe first;
        Login(*backend, kind, "device-42", true, first);
        EXPECT_EQ(first.Answers(), 0) << "answered inside the call";
        EXPECT_EQ(m_queue.Drain(), 1);
        EXPECT_EQ(first.successes, 1) << first.FirstError();

        // With createAccount false, success can come only from the stored account. The first
        // backend is still alive here, so the account must be on disk by the time its answer is
        // drained, not just at destruction.
        const auto again = LoginAfterRestart(kind, "device-42", false);
        EXPECT_EQ(again.successes, 1) << again.FirstError();
    }
    EXPECT_EQ(Warnings(), 0);
}

TEST_F(EmbeddedBackendTest, UnknownAccountWithoutCreateFailsAndLeavesNoSession) {
    for (const auto kind : AllKinds) {
        SCOPED_TRACE(Name(kind));
        auto backend = Start();
        Probe login;
        Login(*backend, kind, "never-seen", false, login);
        Probe time;
        // Sent while the failed login is still unanswered, so both errors arrive in the same
        // drain.
        backend->GetServerTime(time.Time(), time.Error());
        EXPECT_EQ(login.Answers() + time.Answers(), 0);
        m_queue.Drain();

        // Has to be an ASSERT, because errors[0] below would read past the end of an empty vector.
        ASSERT_EQ(login.errors.size(), 1u);
        EXPECT_EQ(login.successes, 0);
        EXPECT_EQ(login.errors[0].message, "account not found");
        EXPECT_NE(login.errors[0].report.find("failed: account not found"), std::string::npos);
        EXPECT_EQ(time.FirstError(), "not logged in");
        EXPECT_EQ(backend->AccountCount(), 0u);
    }
    // Neither starting a backend nor refusing a login may create the file, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(m_folder / "accounts.txt"));
}

// Stores one id under two keys, then changes one part of the Android key at a time: another title
// misses, another kind misses, and the exact key is found. The lookups pass createAccount false,
// so a miss cannot add an account that a later check would find.
TEST_F(EmbeddedBackendTest, AccountsAreKeptApartByLoginKindAndTitle) {
    EXPECT_EQ(LoginAfterRestart(LoginKind::Custom, "dev-1", true).successes, 1);
    EXPECT_EQ(LoginAfterRestart(LoginKind::Android, "dev-1", true, "TitleA").successes, 1);

    EXPECT_EQ(LoginAfterRestart(LoginKind::Android, "dev-1", false, "TitleB").FirstError(),
              "account not found");
    EXPECT_EQ(LoginAfterRestart(LoginKind::IOS, "dev-1", false, "TitleA").FirstError(), "account not found");
    EXPECT_EQ(LoginAfterRestart(LoginKind::Android, "dev-1", false, "TitleA").successes, 1);
    EXPECT_EQ(LoginAfterRestart(LoginKind::Custom, "dev-1", false).successes, 1);
}

TEST_F(EmbeddedBackendTest, EmptyTitleMeansTheConfiguredTitle) {
    auto backend = Start();
    EXPECT_EQ(backend->TitleId(), "EggTower");
    EXPECT_EQ(LoginAfterRestart(LoginKind::Android, "dev-1", true, "").successes, 1);
    // Finds the account created with the empty title, which shows that it was stored under the
    // configured name and not under "".
    EXPECT_EQ(LoginAfterRestart(LoginKind::Android, "dev-1", false, "EggTower").successes, 1);
}

TEST_F(EmbeddedBackendTest, RepeatedLoginsStoreTheAccountOnce) {
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(LoginAfterRestart(LoginKind::IOS, "dev-1", true).successes, 1);
    // Raw lines are counted as well as loaded accounts, since a loader that merges equal entries
    // would hide a duplicate line.
    const auto lines = TempFolder::ReadLines(m_folder / "accounts.txt");
    // rfind with position 0 tests only the start of the line, so this counts the lines that do not
    // begin with '#'.
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind('#', 0) != 0; }),
        1);
    EXPECT_EQ(Start()->AccountCount(), 1u);
}

TEST_F(EmbeddedBackendTest, UntrustedIdsAreStoredEscapedAndReadBackExactly) {
    // Path-like ids, separators, the escape character itself, UTF-8 bytes and a leading '#'.
    // "tab\\t" is a backslash followed by the letter t, not a tab, so it is a valid id. 128 bytes
    // is the longest accepted length; 129 is refused in MalformedIdsAreRefused.
    const std::vector<std::string> ids{
        "../../outside",
        "/etc/passwd",
        "a b",
        "a%20b",
        "100%",
        "C:\\temp\\x",
        "\xc3\xbc-\xc3\xb1",
        "#not-a-comment",
        "tab\\t",
        std::string(128, 'z'),
    };
    for (const auto& id : ids) {
        SCOPED_TRACE(id);
        EXPECT_EQ(LoginAfterRestart(LoginKind::Android, id, true).successes, 1);
    }
    // A second pass, after all ids are stored, so an id that a later one overwrote would be missed
    // here.
    for (const auto& id : ids) {
        SCOPED_TRACE(id);
        EXPECT_EQ(LoginAfterRestart(LoginKind::Android, id, false).successes, 1);
    }
    // "a b" and "a%20b" are two accounts: the escape character itself is escaped.
    EXPECT_EQ(Start()->AccountCount(), ids.size());

    // Nothing but the accounts file, and each stored field holds only plain characters.
    std::vector<std::string> entries;
    // An id used as a file name inside the folder, or a leftover temporary file, would appear as
    // an extra entry.
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path()))
        entries.push_back(entry.path().filename().string());
    EXPECT_EQ(entries, std::vector<std::string>{"accounts.txt"});
    const auto plainField = [](std::string_view field) {
        return !field.empty() && std::all_of(field.begin(), field.end(), [](char c) {
            // The cast is needed because a plain char can be negative for non-ASCII bytes, and
            // isalnum is undefined for such values.
            return std::isalnum(static_cast<unsigned char>(c)) ||
                   std::string_view("_.:%-").find(c) != std::string_view::npos;
        });
    };
    for (const auto& line : TempFolder::ReadLines(m_folder / "accounts.txt")) {
        if (line.rfind('#', 0) == 0) continue;
        SCOPED_TRACE(line);
        // A line is kind, tab, title, tab, id. For "android", "EggTower" and an id, first is 7 and
        // second is 16, so the title is the 16 - 7 - 1 = 8 characters from position 8. With no tab
        // at all, first + 1 wraps to 0 and second is npos too, so the assertion covers both.
        const auto first = line.find('\t');
        const auto second = line.find('\t', first + 1);
        ASSERT_NE(second, std::string::npos);
        EXPECT_EQ(line.substr(0, first), "android");
        EXPECT_TRUE(plainField(std::string_view(line).substr(first + 1, second - first - 1)));
        // Takes the whole rest of the line, so a stray third tab fails the check as well.
        EXPECT_TRUE(plainField(std::string_view(line).substr(second + 1)));
    }
}

TEST_F(EmbeddedBackendTest, MalformedIdsAreRefused) {
    // The NUL case passes its length, because the constructor from a plain literal would stop at
    // the NUL and yield the valid id "a".
    const std::vector<std::pair<const char*, std::string>> ids{
        {"empty", ""},    {"line break", "a\nb"},
        {"tab", "a\tb"},  {"NUL", std::string("a\0b", 3)},
        {"DEL", "a\x7f"}, {"129 bytes", std::string(129, 'z')},
    };
    for (const auto kind : AllKinds) {
        for (const auto& [name, id] : ids) {
            SCOPED_TRACE(std::string(Name(kind)) + ": " + name);
            // Asks to create the account, so the refusal must come from the check of the id and
            // not from a missing account.
            const auto probe = LoginAfterRestart(kind, id, true);
            EXPECT_EQ(probe.successes, 0);
            EXPECT_EQ(probe.FirstError(),
                      kind == LoginKind::Custom ? "invalid custom id" : "invalid device id");
        }
    }
    // The id is valid here, which leaves the title as the only reason to refuse.
    EXPECT_EQ(LoginAfterRestart(LoginKind::IOS, "dev-1", true, "bad\ntitle").FirstError(),
              "invalid title id");
    EXPECT_EQ(Start()->AccountCount(), 0u);
}

TEST_F(EmbeddedBackendTest, DamagedLinesAreSkippedWithOneWarning) {
    // Five lines are damaged: no tabs, a non-hex escape, an escape cut short, an unknown kind and
    // an unescaped slash. The header and the blank line are passed over without counting, and the
    // carriage return is not part of the id, which leaves two accounts.
    TempFolder::Write(m_folder / "accounts.txt", "# header\n"
                                                 "custom\tEggTower\tgood\n"
                                                 "nonsense\n"
                                                 "custom\tEggTower\tbad%zz\n"
                                                 "custom\tEggTower\tbad%2\n"
                                                 "web\tEggTower\tx\n"
                                                 "custom\tEggTower\traw/slash\n"
                                                 "android\tEggTower\twindows%20line\r\n"
                                                 "\n");
    auto backend = Start();
    EXPECT_EQ(backend->AccountCount(), 2u);
    // Five bad lines give one warning. It is counted before the logins below, which start new
    // backends that read the same file again.
    EXPECT_EQ(Warnings(), 1);
    EXPECT_TRUE(m_log.Contains("skipped 5 damaged line(s)"));
    EXPECT_EQ(LoginAfterRestart(LoginKind::Custom, "good", false).successes, 1);
    EXPECT_EQ(LoginAfterRestart(LoginKind::Android, "windows line", false).successes, 1);
}

TEST_F(EmbeddedBackendTest, CreatesAMissingFolder) {
    const auto nested = m_folder / "save" / "backend";
    auto backend = Start(nested);
    // The folder has to exist once the constructor returns, before any login needs it.
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    Probe probe;
    Login(*backend, LoginKind::Custom, "dev-1", true, probe);
    m_queue.Drain();
    EXPECT_EQ(probe.successes, 1);
    EXPECT_TRUE(std::filesystem::exists(nested / "accounts.txt"));
}

TEST_F(EmbeddedBackendTest, UnusableFolderWarnsButLoginsWorkForThisRun) {
    // A regular file at the path where the folder should be makes it impossible to create a
    // directory there.
    TempFolder::Write(m_folder / "blocker", "x");
    auto backend = Start(m_folder / "blocker");
    EXPECT_EQ(Warnings(), 1);
    Probe login;
    Login(*backend, LoginKind::Custom, "dev-1", true, login);
    m_queue.Drain();
    EXPECT_EQ(login.successes, 1);
    Probe again;
    // Without createAccount, the second login succeeds only if this backend remembers the account
    // in memory.
    Login(*backend, LoginKind::Custom, "dev-1", false, again);
    m_queue.Drain();
    EXPECT_EQ(again.successes, 1);
    // Still the warning from the start: failing to store the account does not add one per login.
    EXPECT_EQ(Warnings(), 1);
}

TEST_F(EmbeddedBackendTest, ServerTimeNeedsASessionThatStartsWithTheLoginAnswer) {
    auto backend = Start();
    Probe early;
    backend->GetServerTime(early.Time(), early.Error());
    Probe login;
    Login(*backend, LoginKind::Custom, "dev-1", true, login);
    // The login has been requested but not answered, so this request must fail like the early one
    // although it is drained after the login's success.
    Probe beforeAnswer;
    backend->GetServerTime(beforeAnswer.Time(), beforeAnswer.Error());
    EXPECT_EQ(early.Answers() + login.Answers() + beforeAnswer.Answers(), 0);

    m_queue.Drain();
    EXPECT_EQ(early.FirstError(), "not logged in");
    EXPECT_NE(early.errors.at(0).report.find("GetServerTime failed: not logged in"), std::string::npos);
    EXPECT_EQ(login.successes, 1);
    EXPECT_EQ(beforeAnswer.FirstError(), "not logged in");

    Probe after;
    backend->GetServerTime(after.Time(), after.Error());
    m_queue.Drain();
    // Comparing whole vectors also checks that there was exactly one answer.
    EXPECT_EQ(after.times, std::vector<sdk::ServerTime>{m_now});
}

TEST_F(EmbeddedBackendTest, ServerTimeIsTheClockAtTheRequest) {
    auto backend = Start();
    Probe login;
    Login(*backend, LoginKind::Custom, "dev-1", true, login);
    m_queue.Drain();

    Probe time;
    backend->GetServerTime(time.Time(), time.Error());
    // Both answers are drained after the clock has moved. A backend that read the clock on
    // delivery would report asked + 5s twice.
    const auto asked = m_now;
    m_now += 5s;
    backend->GetServerTime(time.Time(), time.Error());
    EXPECT_TRUE(time.times.empty());
    m_queue.Drain();
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(time.times, (std::vector<sdk::ServerTime>{asked, asked + 5s}));
}

TEST_F(EmbeddedBackendTest, DefaultClockIsTheSystemClockInUtc) {
    sdk::EmbeddedBackend backend(m_queue, m_folder.Path());
    Probe login;
    Login(backend, LoginKind::Custom, "dev-1", true, login);
    m_queue.Drain();

    Probe time;
    // Floored to match the millisecond answer. Unfloored, a start of 10.7 ms and an answer
    // truncated from 10.9 to 10 ms would fail the lower bound.
    const auto before = std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
    backend.GetServerTime(time.Time(), time.Error());
    // Taken before the drain, so the upper bound also shows that the clock was read at the request
    // and not at delivery.
    const auto after = std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
    m_queue.Drain();
    ASSERT_EQ(time.times.size(), 1u);
    EXPECT_GE(time.times[0], before);
    EXPECT_LE(time.times[0], after);
}

TEST_F(EmbeddedBackendTest, QueuedAnswersOutliveTheBackend) {
    auto backend = Start();
    Probe login;
    Login(*backend, LoginKind::Custom, "dev-1", true, login);
    // The answer is still queued when its backend goes away, so the task must not rely on anything
    // the backend owned.
    backend.reset();
    m_queue.Drain();
    EXPECT_EQ(login.successes, 1);
}

// ---- Scripted backend ----------------------------------------------------------------

class ScriptedBackendTest : public ::testing::Test {
protected:
    // Drains until `probe` has an answer; returns the number of drains, or 0 if none came in `limit`.
    int DrainsUntilAnswered(const Probe& probe, int limit = 10) {
        // Counting starts at 1, which leaves 0 free to mean that no answer came. The probe should
        // be empty on entry, since an older answer would give 1.
        for (int drains = 1; drains <= limit; ++drains) {
            m_queue.Drain();
            if (probe.Answers() > 0) return drains;
        }
        return 0;
    }

    // Declared before the backend because members are initialised in this order and the backend is
    // constructed with the queue.
    engine::MainThreadQueue m_queue;
    sdk::ScriptedBackend m_backend{m_queue};
};

TEST_F(ScriptedBackendTest, LoginsSucceedOnTheNextDrainByDefault) {
    Probe probe;
    m_backend.LoginWithCustomId("dev-1", true, probe.Success(), probe.Error());
    EXPECT_EQ(probe.Answers(), 0);
    EXPECT_FALSE(m_backend.IsLoggedIn());
    EXPECT_EQ(DrainsUntilAnswered(probe), 1);
    EXPECT_EQ(probe.successes, 1);
    EXPECT_TRUE(m_backend.IsLoggedIn());
}

TEST_F(ScriptedBackendTest, DelayedLoginsAnswerOnTheChosenDrain) {
    for (const int drains : {1, 2, 3, 7}) {
        SCOPED_TRACE(drains);
        // A new backend per round, so the session opened in the previous round cannot satisfy the
        // checks of this one.
        sdk::ScriptedBackend backend(m_queue);
        backend.SucceedLoginsAfterDrains(drains);
        Probe probe;
        backend.LoginWithAndroidDeviceId("EggTower", "dev-1", true, probe.Success(), probe.Error());
        // Drains one time fewer than scripted. For 3 that is two drains without a session, and the
        // third, below, answers; for 1 the loop is skipped.
        for (int i = 1; i < drains; ++i) {
            m_queue.Drain();
            EXPECT_FALSE(backend.IsLoggedIn());
        }
        EXPECT_EQ(probe.Answers(), 0);
        m_queue.Drain();
        EXPECT_EQ(probe.successes, 1);
        EXPECT_TRUE(backend.IsLoggedIn());
    }
}

TEST_F(ScriptedBackendTest, HeldLoginsWaitForCompleteThenAnswerInOrder) {
    m_backend.HoldLogins();
    std::vector<std::string> order;
    m_backend.LoginWithCustomId("a", true, [&] { order.push_back("a"); }, {});
    m_backend.LoginWithIOSDeviceId("EggTower", "b", true, [&] { order.push_back("b"); }, {});
    // Several drains, to show that held logins are not merely delayed.
    for (int i = 0; i < 5; ++i)
        m_queue.Drain();
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(m_backend.HeldLogins(), 2);

    // Returns how many logins it released. It only moves their answers to the queue, so the
    // callbacks still need another drain.
    EXPECT_EQ(m_backend.Complete(), 2);
    EXPECT_TRUE(order.empty()) << "answered inside Complete()";
    m_queue.Drain();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(m_backend.IsLoggedIn());
    EXPECT_EQ(m_backend.HeldLogins(), 0);
    // Released logins are no longer held, so a second call finds nothing to answer twice.
    EXPECT_EQ(m_backend.Complete(), 0);
}

TEST_F(ScriptedBackendTest, HeldLoginsCanFail) {
    m_backend.HoldLogins();
    Probe probe;
    m_backend.LoginWithAndroidDeviceId("EggTower", "dev-1", true, probe.Success(), probe.Error());
    EXPECT_EQ(m_backend.CompleteWithError("server busy"), 1);
    EXPECT_EQ(DrainsUntilAnswered(probe), 1);
    EXPECT_EQ(probe.FirstError(), "server busy");
    // The error is supplied only on completion, yet the report names the login method, so a held
    // login must remember which request it came from.
    EXPECT_EQ(probe.errors[0].report, "LoginWithAndroidDeviceId failed: server busy");
    EXPECT_FALSE(m_backend.IsLoggedIn());
}

TEST_F(ScriptedBackendTest, FailedLoginLeavesNoSession) {
    m_backend.FailLogins("boom");
    Probe login;
    m_backend.LoginWithCustomId("dev-1", true, login.Success(), login.Error());
    EXPECT_EQ(DrainsUntilAnswered(login), 1);
    EXPECT_EQ(login.FirstError(), "boom");
    EXPECT_EQ(login.successes, 0);

    Probe time;
    m_backend.GetServerTime(time.Time(), time.Error());
    EXPECT_EQ(DrainsUntilAnswered(time), 1);
    EXPECT_EQ(time.FirstError(), "not logged in");
}

TEST_F(ScriptedBackendTest, IgnoredLoginsNeverAnswer) {
    m_backend.IgnoreLogins();
    Probe probe;
    m_backend.LoginWithIOSDeviceId("EggTower", "dev-1", true, probe.Success(), probe.Error());
    EXPECT_EQ(DrainsUntilAnswered(probe, 20), 0);
    // With no task queued and nothing for Complete() to release, the login is neither delayed nor
    // held; it is only recorded.
    EXPECT_TRUE(m_queue.Empty());
    EXPECT_EQ(m_backend.Complete(), 0);
    EXPECT_EQ(m_backend.Requests().size(), 1u);
}

TEST_F(ScriptedBackendTest, RecordsEveryRequest) {
    using Kind = sdk::ScriptedBackend::RequestKind;
    m_backend.LoginWithAndroidDeviceId("T1", "droid", true, {}, {});
    m_backend.LoginWithIOSDeviceId("T2", "phone", false, {}, {});
    m_backend.LoginWithCustomId("pc", true, {}, {});
    // Sent without a session and still recorded, as is each login before any drain.
    m_backend.GetServerTime({}, {});
    // Fields are kind, title, id and createAccount. Parts that a request does not have stay "" or
    // false.
    const std::vector<sdk::ScriptedBackend::Request> expected{
        {Kind::AndroidLogin, "T1", "droid", true},
        {Kind::IOSLogin, "T2", "phone", false},
        {Kind::CustomLogin, "", "pc", true},
        {Kind::ServerTime, "", "", false},
    };
    EXPECT_EQ(m_backend.Requests(), expected);
    EXPECT_EQ(m_backend.Count(Kind::CustomLogin), 1);
    m_queue.Drain(); // empty callbacks are skipped
}

TEST_F(ScriptedBackendTest, ServerTimeIsTheScriptedClockAtTheRequest) {
    m_backend.SetLoggedIn(true);
    Probe time;
    m_backend.GetServerTime(time.Time(), time.Error());
    m_backend.SetTime(sdk::ServerTime{1'000'000ms});
    m_backend.GetServerTime(time.Time(), time.Error());
    // The clock moves between requests and the queue is drained once at the end, so each answer
    // must carry its own time: the default, 1,000,000 ms, then 1,000,000 + 1,500 = 1,001,500 ms.
    m_backend.AdvanceTime(1500ms);
    m_backend.GetServerTime(time.Time(), time.Error());
    EXPECT_TRUE(time.times.empty());
    m_queue.Drain();
    EXPECT_EQ(time.times,
              (std::vector<sdk::ServerTime>{sdk::ScriptedBackend::DefaultTime, sdk::ServerTime{1'000'000ms},
                                            sdk::ServerTime{1'001'500ms}}));
}

TEST_F(ScriptedBackendTest, ServerTimeCanFailAndRecover) {
    m_backend.SetLoggedIn(true);
    m_backend.FailTime("timeout");
    Probe failed;
    m_backend.GetServerTime(failed.Time(), failed.Error());
    EXPECT_EQ(DrainsUntilAnswered(failed), 1);
    EXPECT_EQ(failed.FirstError(), "timeout");
    EXPECT_TRUE(failed.times.empty());

    // Only the time script is reset. The session is not set again, so a failed time request must
    // not have ended it.
    m_backend.AnswerTime();
    Probe answered;
    m_backend.GetServerTime(answered.Time(), answered.Error());
    EXPECT_EQ(DrainsUntilAnswered(answered), 1);
    EXPECT_EQ(answered.times.size(), 1u);
}

TEST_F(ScriptedBackendTest, HeldTimeRequestsAnswerWithTheClockAtRelease) {
    m_backend.SetLoggedIn(true);
    m_backend.HoldTime();
    // Pairs each answer with its request's letter, so that one comparison checks both order and
    // time.
    std::vector<std::pair<char, sdk::ServerTime>> answers;
    m_backend.GetServerTime([&](sdk::ServerTime t) { answers.emplace_back('a', t); }, {});
    m_backend.GetServerTime([&](sdk::ServerTime t) { answers.emplace_back('b', t); }, {});
    m_queue.Drain();
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(m_backend.HeldTimeRequests(), 2);

    // Moved while both requests are held. They answer with the clock at release, the default plus
    // 10 s, unlike requests that are not held, which keep the time at which they were made.
    m_backend.AdvanceTime(10s);
    EXPECT_EQ(m_backend.ReleaseTime(), 2);
    EXPECT_TRUE(answers.empty()) << "answered inside ReleaseTime()";
    m_queue.Drain();
    const auto released = sdk::ScriptedBackend::DefaultTime + 10s;
    EXPECT_EQ(answers, (std::vector<std::pair<char, sdk::ServerTime>>{{'a', released}, {'b', released}}));

    // HoldTime() is not called again: releasing answers the waiting requests but leaves holding
    // switched on for new ones.
    Probe failed;
    m_backend.GetServerTime(failed.Time(), failed.Error());
    EXPECT_EQ(m_backend.ReleaseTimeWithError("lost"), 1);
    m_queue.Drain();
    EXPECT_EQ(failed.FirstError(), "lost");
}

TEST_F(ScriptedBackendTest, TimeWithoutSessionFailsWhateverIsScripted) {
    m_backend.HoldTime();
    Probe time;
    m_backend.GetServerTime(time.Time(), time.Error());
    // The session check comes before the hold, so the request goes to the queue as an error
    // instead of waiting for a release.
    EXPECT_EQ(m_backend.HeldTimeRequests(), 0);
    EXPECT_EQ(DrainsUntilAnswered(time), 1);
    EXPECT_EQ(time.FirstError(), "not logged in");
}

TEST_F(ScriptedBackendTest, QueuedAnswersOutliveTheBackend) {
    Probe probe;
    {
        sdk::ScriptedBackend backend(m_queue);
        backend.SucceedLoginsAfterDrains(3);
        backend.LoginWithCustomId("dev-1", true, probe.Success(), probe.Error());
        // Uses one of the three drains while the backend exists. The other two follow its
        // destruction, so the countdown has to travel with the queued task.
        m_queue.Drain();
    }
    EXPECT_EQ(DrainsUntilAnswered(probe), 2);
    EXPECT_EQ(probe.successes, 1);
}

} // namespace

namespace {

TEST(RetryPolicyTest, RetriesOnlyWhatMayPassLaterWithDoublingCappedWaits) {
    // Four tries, a first wait of 500 ms and a cap of 3000 ms. The wait doubles with each try: 500
    // after the first, 1000 after the second, 2000 after the third, and none after the fourth.
    const sdk::RetryPolicy policy{4, 500ms, 3000ms};
    // A retryAfter of 0 stands for a reply that asked for no particular wait, so the doubling
    // alone decides.
    auto reply = [](int status, std::chrono::milliseconds retryAfter = 0ms) {
        sdk::HttpReply r;
        r.status = status;
        r.retryAfter = retryAfter;
        return r;
    };
    // The attempt is the number of the try that just failed, counted from 1. An empty wait means
    // giving up.
    struct Case {
        sdk::HttpReply reply;
        int attempt;
        std::optional<std::chrono::milliseconds> wait;
    } cases[] = {
        {reply(sdk::HttpReply::NoAnswer), 1, 500ms},
        {reply(503), 2, 1000ms},
        {reply(500), 3, 2000ms},
        {reply(sdk::HttpReply::NoAnswer), 4, std::nullopt},  // the tries are spent
        {reply(429, 2000ms), 1, 2000ms},                     // the server's Retry-After, when longer
        {reply(429, 60000ms), 1, 3000ms},                    // but never past the cap
        {reply(200), 1, std::nullopt},
        {reply(400), 1, std::nullopt},                        // the request itself is wrong
        {reply(401), 1, std::nullopt},
        {reply(sdk::HttpReply::Garbled), 1, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(policy.NextWait(c.reply, c.attempt), c.wait) << "status " << c.reply.status << ", try " << c.attempt;
    EXPECT_EQ((sdk::RetryPolicy{1, 500ms, 3000ms}.NextWait(reply(503), 1)), std::nullopt) << "one try: no retry";
}

TEST(RetryPolicyTest, FailedRepliesNameWhatWentWrong) {
    // Builds a reply and returns only the short message, the part these checks compare.
    auto error = [](int status, std::string body, std::string transport = {}) {
        sdk::HttpReply r;
        r.status = status;
        r.body = std::move(body);
        r.transportError = std::move(transport);
        return sdk::ReplyError("GetServerTime", r).message;
    };
    // The transport text, here "timed out", does not appear in the message; a missing answer and a
    // garbled one each have a fixed wording.
    EXPECT_EQ(error(sdk::HttpReply::NoAnswer, "", "timed out"), "cannot reach the server");
    EXPECT_EQ(error(sdk::HttpReply::Garbled, "{}", "sessionToken missing"), "bad answer from the server");
    EXPECT_EQ(error(401, R"({"error":"session unknown or expired"})"), "session unknown or expired");
    // A body that is not JSON offers no error text, so the message falls back to the status
    // number.
    EXPECT_EQ(error(502, "<html>proxy</html>"), "server answered 502");
    // A 200 with an unreadable body is reported as a bad answer, since "server answered 200" would
    // not tell what went wrong.
    EXPECT_EQ(error(200, "not json"), "bad answer from the server");
}

} // namespace
