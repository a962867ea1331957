// The service's endpoints over HTTP as any client reaches them: login, the clock,
// events and cloud saves; every bad request gets a 4xx with a JSON reason.
#include "tests/server/ServerFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace {

using server_tests::Bearer;
using server_tests::Headers;
using server_tests::HttpClient;
using server_tests::LoginToken;
using server_tests::ParseJson;
using server_tests::Result;
using server_tests::RunningService;
using server_tests::SqliteService;
using Json = nlohmann::json;

// Returns the whole file unchanged, or an empty string when it cannot be opened, as when SQLite
// has left no -wal file.
std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Service, LoginCreatesThePlayerOnceAndKeepsOnlyTheTokensHash) {
    SqliteService s;
    HttpClient client(s.service.Url());
    auto first = client.Post("/v1/login", R"({"kind":"custom","id":"desk-1"})", "application/json");
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200) << first->body;
    const Json a = ParseJson(first->body);
    const std::string token = a["sessionToken"];
    EXPECT_EQ(token.size(), 64u);
    // The bound is a time in 2020 in milliseconds; a clock answering in seconds would give about a
    // thousandth of it and fail.
    EXPECT_GT(a["serverTimeMs"].get<std::int64_t>(), 1'600'000'000'000);

    const Json b = ParseJson(client.Post("/v1/login", R"({"kind":"custom","id":"desk-1"})", "application/json")->body);
    EXPECT_EQ(b["playerId"], a["playerId"]) << "the same id is the same player";
    EXPECT_NE(b["sessionToken"], a["sessionToken"]) << "each login is a session of its own";
    // Only the kind differs in what identifies the player: the id is again desk-1, so the player
    // must be looked up by kind and id together.
    const Json other =
        ParseJson(client.Post("/v1/login", R"({"kind":"android","id":"desk-1","titleId":"EGGT0"})", "application/json")->body);
    EXPECT_NE(other["playerId"], a["playerId"]) << "another kind of login is another identity";

    // With createAccount false an unknown id must be answered with 404 instead of a new player.
    auto unknown = client.Post("/v1/login", R"({"kind":"custom","id":"new","createAccount":false})", "application/json");
    EXPECT_EQ(unknown->status, 404);

    // Whatever the database file holds, it is not the token.
    const std::string bytes = ReadBytes(s.folder / "eggtower.sqlite") + ReadBytes(s.folder / "eggtower.sqlite-wal");
    // The service is still open, so fresh rows may so far be only in the write-ahead log; that is
    // why both files are searched.
    EXPECT_EQ(bytes.find(token), std::string::npos);
}

// Sends a table of requests, each wrong in one respect, and checks the status and that the JSON
// error names the cause. The reason matters as much as the status: most rows expect 400, so
// without it a request refused for some other fault would still pass.
TEST(Service, BadRequestsGetA4xxWithAReason) {
    SqliteService s;
    HttpClient client(s.service.Url());
    const std::string token = LoginToken(client, "p");
    ASSERT_FALSE(token.empty());
    // One character over the 128 that the expected error mentions.
    const std::string longId(129, 'x');
    std::string tooManyEvents = R"({"events":[)";
    // 501 events, one over the limit of 500. Each entry is valid by itself, so only their number
    // can be the cause.
    for (int i = 0; i < 501; ++i)
        tooManyEvents += std::string(i ? "," : "") + R"({"id":"e","timeMs":1})";
    tooManyEvents += "]}";
    struct Case {
        const char* method;
        const char* path;
        std::string body;
        bool authenticated;
        int status;
        std::string reason; // part of the "error" text
    };
    // Rows marked authenticated carry a live token, so they get past the session check and fail on
    // their body. The 3000000000 is a valid JSON integer but above 2147483647, the largest 32-bit
    // signed value, hence the range error. The entry with both "i" and "b" has two values where
    // one is expected. The last body is 71680 blanks, refused with 413 for its size before its
    // content is judged as JSON.
    const Case cases[] = {
        {"POST", "/v1/login", "{", false, 400, "not JSON"},
        {"POST", "/v1/login", "[]", false, 400, "object"},
        {"POST", "/v1/login", R"({"kind":"custom"})", false, 400, "id missing"},
        {"POST", "/v1/login", R"({"kind":"custom","id":7})", false, 400, "id must be a string"},
        {"POST", "/v1/login", R"({"kind":"pc","id":"a"})", false, 400, "kind"},
        {"POST", "/v1/login", R"({"kind":"custom","id":"a\u0001"})", false, 400, "control"},
        {"POST", "/v1/login", R"({"kind":"custom","id":")" + longId + R"("})", false, 400, "128"},
        {"POST", "/v1/login", R"({"kind":"android","id":"a"})", false, 400, "titleId"},
        {"POST", "/v1/login", R"({"kind":"custom","id":"a","createAccount":"yes"})", false, 400, "createAccount"},
        {"GET", "/v1/time", "", false, 401, "token"},
        {"POST", "/v1/events", R"({"events":[]})", true, 400, "empty"},
        {"POST", "/v1/events", tooManyEvents, true, 400, "500"},
        {"POST", "/v1/events", R"({"events":[{"id":"","timeMs":1}]})", true, 400, "event id"},
        {"POST", "/v1/events", R"({"events":[{"id":"\u0085x","timeMs":1}]})", true, 400, "event id"},
        {"POST", "/v1/events", R"({"events":[{"id":"a","timeMs":-1}]})", true, 400, "timeMs"},
        {"POST", "/v1/events", R"({"events":[{"id":"a","timeMs":1,"value":1e300}]})", true, 400, "value"},
        {"POST", "/v1/events", R"({"events":[{"id":"a","timeMs":1,"value":"3"}]})", true, 400, "value"},
        {"PUT", "/v1/save", R"({"data":{}})", true, 400, "baseRevision"},
        {"PUT", "/v1/save", R"({"baseRevision":0,"data":{"money":{"d":"1"}}})", true, 400, "data entry"},
        {"PUT", "/v1/save", R"({"baseRevision":0,"data":{"level":{"i":3000000000}}})", true, 400, "range"},
        {"PUT", "/v1/save", R"({"baseRevision":0,"data":{"a":{"i":1,"b":true}}})", true, 400, "data entry"},
        {"PUT", "/v1/save", R"({"baseRevision":0,"data":[]})", true, 400, "object"},
        {"GET", "/v1/nothing", "", false, 404, "not found"},
        {"POST", "/v1/login", std::string(70 * 1024, ' '), false, 413, "too large"},
    };
    for (const Case& c : cases) {
        // Names the failing row; the body is cut to 80 characters so the 70 KiB one does not flood
        // the output.
        SCOPED_TRACE(std::string(c.method) + " " + c.path + " " + c.body.substr(0, 80));
        const Headers headers = c.authenticated ? Bearer(token) : Headers{};
        Result r = std::string(c.method) == "GET"    ? client.Get(c.path, headers)
                            : std::string(c.method) == "PUT" ? client.Put(c.path, headers, c.body, "application/json")
                                                              : client.Post(c.path, headers, c.body, "application/json");
        // Stops here when there was no answer at all, since the lines below dereference the
        // result.
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status);
        const Json answer = ParseJson(r->body, false);
        ASSERT_TRUE(answer.is_object()) << r->body;
        // A missing "error" reads as an empty string, in which no reason is found, so an answer
        // without one fails.
        EXPECT_NE(answer.value("error", "").find(c.reason), std::string::npos) << r->body;
    }
}

TEST(Service, TheClockAndTheEventsNeedALiveSession) {
    std::int64_t now = 1'800'000'000'000;
    auto options = RunningService::Quiet();
    // The service reads this variable through the reference, so the test moves time by assigning
    // to it. It must outlive the service, which is why it is declared first.
    options.clockMs = [&now] { return now; };
    options.sessionLifetime = std::chrono::hours(1);
    SqliteService s(options);
    HttpClient client(s.service.Url());
    const std::string token = LoginToken(client, "clock");

    auto time = client.Get("/v1/time", Bearer(token));
    ASSERT_EQ(time->status, 200);
    EXPECT_EQ(ParseJson(time->body)["serverTimeMs"], now);

    const std::string wrong(64, 'a');
    // Three ways to fail: a token of the right length that was never issued, a real one short of
    // its first character, and the real one sent without the Bearer scheme.
    for (const auto& headers : {Bearer(wrong), Bearer(token.substr(1)), Headers{{"Authorization", token}}})
        EXPECT_EQ(client.Get("/v1/time", headers)->status, 401);

    auto events = client.Post("/v1/events", Bearer(token),
                              R"({"events":[{"id":"level_up","timeMs":5,"value":2.5},{"id":"buy","timeMs":6}]})",
                              "application/json");
    ASSERT_EQ(events->status, 200);
    EXPECT_EQ(ParseJson(events->body)["accepted"], 2);
    // The login above created the only player in a new database, so its id is 1.
    EXPECT_EQ(s.storage.CountEvents(1), 2);

    // The session lasts 3,600,000 ms from the login, and the clock has not moved since, so this is
    // one millisecond beyond its end.
    now += 3'600'001; // past the session's hour
    EXPECT_EQ(client.Get("/v1/time", Bearer(token))->status, 401);
}

TEST(Service, AStaleSaveIsRefusedWithTheNewerRevisionAndTwentyAreKept) {
    SqliteService s;
    HttpClient client(s.service.Url());
    const std::string token = LoginToken(client, "saver");
    auto get = client.Get("/v1/save", Bearer(token));
    ASSERT_EQ(get->status, 200);
    // A player who has never saved gets revision 0 and empty data, not an error, and that 0 is the
    // base for the first save.
    EXPECT_EQ(ParseJson(get->body), ParseJson(R"({"revision":0,"data":{}})"));

    // Saves the given level on top of the given revision; the service accepts it only when that
    // base is still the newest.
    auto put = [&](int base, int level) {
        return client.Put("/v1/save", Bearer(token),
                          R"({"baseRevision":)" + std::to_string(base) + R"(,"data":{"PLayerLevel":{"i":)" +
                              std::to_string(level) + R"(},"money":{"d":1.5},"AD":{"b":true}}})",
                          "application/json");
    };
    EXPECT_EQ(put(0, 1)->status, 200);
    // Revision 1 already exists, so a second save based on 0 comes from a client that has not seen
    // it. The 409 carries the newer revision, and level 9 must not be stored.
    auto stale = put(0, 9);
    ASSERT_EQ(stale->status, 409);
    EXPECT_EQ(ParseJson(stale->body)["revision"], 1);
    // Each save builds on the one before: base 1 writes level 2 as revision 2, and so on until
    // base 24 writes level 25 as revision 25. ASSERT ends the test at the first refusal, since the
    // later bases would then be wrong too.
    for (int base = 1; base < 25; ++base)
        ASSERT_EQ(put(base, base + 1)->status, 200);
    const Json newest = ParseJson(client.Get("/v1/save", Bearer(token))->body);
    EXPECT_EQ(newest["revision"], 25);
    EXPECT_EQ(newest["data"]["PLayerLevel"]["i"], 25);
    EXPECT_EQ(newest["data"]["AD"]["b"], true);
    // Of the 25 accepted saves the oldest five are gone, while the revision number goes on
    // counting to 25.
    EXPECT_EQ(s.storage.CountSaveRevisions(1), 20);
    // The player has saved 25 different levels but is counted once, under the last.
    EXPECT_EQ(s.storage.GetStats(0).playersByLevel.at(25), 1) << "the admin page sees the newest level";
}

} // namespace
