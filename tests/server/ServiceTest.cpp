// The service's endpoints over HTTP as any client reaches them: login, the clock,
// events, cloud saves, limits, static files and the admin page; every bad request
// gets a 4xx with a JSON reason.
#include "tests/server/ServerFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <thread>

namespace {

using server_tests::Bearer;
using server_tests::LoginToken;
using server_tests::RunningService;
using server_tests::SqliteService;
using Json = nlohmann::json;

// Reads the file raw, zero bytes included. A file that can't be opened gives an empty string and
// no error, so a caller can join the bytes of files that may not exist.
std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Logs in twice with one id, then with the same id under another kind, and compares player ids and
// tokens. At the end it searches the database files on disk for the first token.
TEST(Service, LoginCreatesThePlayerOnceAndKeepsOnlyTheTokensHash) {
    SqliteService s;
    httplib::Client client(s.service.Url());
    auto first = client.Post("/v1/login", R"({"kind":"custom","id":"desk-1"})", "application/json");
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200) << first->body;
    const Json a = Json::parse(first->body);
    const std::string token = a["sessionToken"];
    EXPECT_EQ(token.size(), 64u);
    // The bound lies in September 2020, counted in milliseconds. A time sent in seconds, about
    // 1.8e9, would fall far below it.
    EXPECT_GT(a["serverTimeMs"].get<std::int64_t>(), 1'600'000'000'000);

    const Json b = Json::parse(client.Post("/v1/login", R"({"kind":"custom","id":"desk-1"})", "application/json")->body);
    EXPECT_EQ(b["playerId"], a["playerId"]) << "the same id is the same player";
    EXPECT_NE(b["sessionToken"], a["sessionToken"]) << "each login is a session of its own";
    const Json other =
        Json::parse(client.Post("/v1/login", R"({"kind":"android","id":"desk-1","titleId":"EGGT0"})", "application/json")->body);
    EXPECT_NE(other["playerId"], a["playerId"]) << "another kind of login is another identity";

    // With createAccount false an unknown id is an error, and no player is made for it.
    auto unknown = client.Post("/v1/login", R"({"kind":"custom","id":"new","createAccount":false})", "application/json");
    EXPECT_EQ(unknown->status, 404);

    // Whatever the database file holds, it is not the token.
    const std::string bytes = ReadBytes(s.folder / "eggtower.sqlite") + ReadBytes(s.folder / "eggtower.sqlite-wal");
    // The write-ahead log is searched along with the main file, because SQLite leaves fresh writes
    // there until a checkpoint moves them over. The service is still running here, so the main
    // file alone might not hold the session yet.
    EXPECT_EQ(bytes.find(token), std::string::npos);
}

// Works from a table: each row is one request with the status and a piece of the reason it must
// get. A new rule for bad input needs just a new row.
TEST(Service, BadRequestsGetA4xxWithAReason) {
    SqliteService s;
    httplib::Client client(s.service.Url());
    const std::string token = LoginToken(client, "p");
    ASSERT_FALSE(token.empty());
    // One character over the 128 that the expected reason names.
    const std::string longId(129, 'x');
    std::string tooManyEvents = R"({"events":[)";
    // Builds 501 events, one over the 500 in the expected reason. The comma goes before each event
    // but the first, so the text stays valid JSON and is refused for its count, not its syntax.
    for (int i = 0; i < 501; ++i)
        tooManyEvents += std::string(i ? "," : "") + R"({"id":"e","timeMs":1})";
    tooManyEvents += "]}";
    struct Case {
        const char* method;
        const char* path;
        std::string body;
        // Whether the session token goes along. Rows that test the body of an events or save
        // request need it, or they would stop at a 401 before their body is judged.
        bool authenticated;
        int status;
        std::string reason; // part of the "error" text
    };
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
        // Names the row in a failure message. The body is cut to 80 characters so that the
        // oversized ones don't flood the output.
        SCOPED_TRACE(std::string(c.method) + " " + c.path + " " + c.body.substr(0, 80));
        const httplib::Headers headers = c.authenticated ? Bearer(token) : httplib::Headers{};
        // A method other than GET or PUT is sent as a POST, so a row with a new method needs a
        // branch here. The body of a GET row is not sent.
        httplib::Result r = std::string(c.method) == "GET"    ? client.Get(c.path, headers)
                            : std::string(c.method) == "PUT" ? client.Put(c.path, headers, c.body, "application/json")
                                                              : client.Post(c.path, headers, c.body, "application/json");
        // A request that got no answer has no response to read, so the test stops here before r is
        // dereferenced.
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status);
        // The last argument turns parse exceptions off: an answer that isn't JSON becomes a
        // discarded value, fails the object check and is printed, where a throw would hide the
        // body.
        const Json answer = Json::parse(r->body, nullptr, false);
        ASSERT_TRUE(answer.is_object()) << r->body;
        // A missing "error" reads as empty text, in which no reason can be found, so that fails as
        // well.
        EXPECT_NE(answer.value("error", "").find(c.reason), std::string::npos) << r->body;
    }
}

// Runs the service on a clock the test sets by hand, so a session can outlive its hour without any
// waiting.
TEST(Service, TheClockAndTheEventsNeedALiveSession) {
    std::int64_t now = 1'800'000'000'000;
    auto options = RunningService::Quiet();
    // Captured by reference, so assigning to now moves the service's time. The variable is
    // declared before the service and therefore outlives it.
    options.clockMs = [&now] { return now; };
    options.sessionLifetime = std::chrono::hours(1);
    SqliteService s(options);
    httplib::Client client(s.service.Url());
    const std::string token = LoginToken(client, "clock");

    auto time = client.Get("/v1/time", Bearer(token));
    ASSERT_EQ(time->status, 200);
    EXPECT_EQ(Json::parse(time->body)["serverTimeMs"], now);

    // Three ways to be refused: an unknown token of the right length, the real token short of its
    // first character, and the real token without the Bearer scheme in front.
    const std::string wrong(64, 'a');
    for (const auto& headers : {Bearer(wrong), Bearer(token.substr(1)), httplib::Headers{{"Authorization", token}}})
        EXPECT_EQ(client.Get("/v1/time", headers)->status, 401);

    auto events = client.Post("/v1/events", Bearer(token),
                              R"({"events":[{"id":"level_up","timeMs":5,"value":2.5},{"id":"buy","timeMs":6}]})",
                              "application/json");
    ASSERT_EQ(events->status, 200);
    // The second event carries no value and still counts: the value is optional.
    EXPECT_EQ(Json::parse(events->body)["accepted"], 2);
    // The database is fresh and had one login, so that player has id 1.
    EXPECT_EQ(s.storage.CountEvents(1), 2);

    // An hour is 3'600'000 ms, so this is one millisecond past the lifetime counted from the
    // login.
    now += 3'600'001; // past the session's hour
    EXPECT_EQ(client.Get("/v1/time", Bearer(token))->status, 401);
}

// Plays one client that writes in turn, each time naming the revision it builds on, with one write
// on an outdated base in between.
TEST(Service, AStaleSaveIsRefusedWithTheNewerRevisionAndTwentyAreKept) {
    SqliteService s;
    httplib::Client client(s.service.Url());
    const std::string token = LoginToken(client, "saver");
    auto get = client.Get("/v1/save", Bearer(token));
    ASSERT_EQ(get->status, 200);
    // A player who never saved gets revision 0 and empty data, not an error. That 0 is also the
    // base the first write must name.
    EXPECT_EQ(Json::parse(get->body), Json::parse(R"({"revision":0,"data":{}})"));

    // Writes a save on top of the given base: put(1, 2) sends baseRevision 1 and level 2. The
    // three entries cover a whole number, a fraction and a boolean.
    auto put = [&](int base, int level) {
        return client.Put("/v1/save", Bearer(token),
                          R"({"baseRevision":)" + std::to_string(base) + R"(,"data":{"PLayerLevel":{"i":)" +
                              std::to_string(level) + R"(},"money":{"d":1.5},"AD":{"b":true}}})",
                          "application/json");
    };
    EXPECT_EQ(put(0, 1)->status, 200);
    // Revision 1 exists by now, so base 0 is outdated. The 409 answer carries the current
    // revision, and the refused level 9 must not use up a number.
    auto stale = put(0, 9);
    ASSERT_EQ(stale->status, 409);
    EXPECT_EQ(Json::parse(stale->body)["revision"], 1);
    // Bases 1 to 24 write revisions 2 to 25, each with a level equal to its revision. The chain
    // breaks at the first refused write, hence the ASSERT.
    for (int base = 1; base < 25; ++base)
        ASSERT_EQ(put(base, base + 1)->status, 200);
    const Json newest = Json::parse(client.Get("/v1/save", Bearer(token))->body);
    EXPECT_EQ(newest["revision"], 25);
    EXPECT_EQ(newest["data"]["PLayerLevel"]["i"], 25);
    EXPECT_EQ(newest["data"]["AD"]["b"], true);
    // Of the 25 revisions written the newest 20 remain.
    EXPECT_EQ(s.storage.CountSaveRevisions(1), 20);
    // The at() call throws if no player is counted under level 25, which also fails the test.
    EXPECT_EQ(s.storage.GetStats(0).playersByLevel.at(25), 1) << "the admin page sees the newest level";
}

TEST(Service, PlayersServedAtOnceEachGetTheirOwnAnswers) {
    // Request threads in parallel through the rate limits, the session cache and the
    // SQLite connections (the thread-sanitizer run checks these paths too).
    auto options = RunningService::Quiet();
    // All threads come from one address and share its limit: 6 players with 1 login, 60 round
    // requests and 1 last read make 372 requests. The limits are raised so that none of them gets
    // a 429.
    options.ratePerAddress = options.burstPerAddress = 1e6;
    options.ratePerToken = options.burstPerToken = 1e6;
    SqliteService s(options);
    constexpr int Players = 6, Rounds = 20;
    // Sized in advance and never resized. Each thread touches only its own slot p, and the test
    // reads the slots after the joins, so no lock is needed.
    std::vector<std::int64_t> ids(Players, 0), revisions(Players, 0);
    // The threads count failures here instead of asserting, since a fatal assertion would leave
    // only the thread's own function. The test thread checks the sum after the joins.
    std::atomic<int> failures{0};
    std::vector<std::thread> players;
    for (int p = 0; p < Players; ++p)
        players.emplace_back([&, p] {
            httplib::Client client(s.service.Url());
            auto login = client.Post("/v1/login", R"({"kind":"custom","id":"crowd-)" + std::to_string(p) + R"("})",
                                     "application/json");
            // The lambda returns nothing, so the cast to void lets one statement count the failure
            // and leave.
            if (!login || login->status != 200) return void(++failures);
            const Json session = Json::parse(login->body);
            const auto headers = Bearer(session["sessionToken"]);
            // The player id travels as a string in the JSON, while the storage calls below take a
            // number.
            ids[p] = std::stoll(session["playerId"].get<std::string>());
            for (int round = 0; round < Rounds; ++round) {
                auto time = client.Get("/v1/time", headers);
                auto events = client.Post("/v1/events", headers, R"({"events":[{"id":"a","timeMs":1},{"id":"b","timeMs":2}]})",
                                          "application/json");
                auto save = client.Put("/v1/save", headers,
                                       R"({"baseRevision":)" + std::to_string(revisions[p]) +
                                           R"(,"data":{"PLayerLevel":{"i":)" + std::to_string(p) + "}}}",
                                       "application/json");
                if (!time || time->status != 200 || !events || events->status != 200 || !save || save->status != 200)
                    return void(++failures);
                // The answered revision is the base of the next write. If a player were handed
                // another's revision, the next save would most likely be refused and counted as a
                // failure.
                revisions[p] = Json::parse(save->body)["revision"];
            }
            auto saved = client.Get("/v1/save", headers);
            // Each player saves its own number p as the level, so reading back another number
            // would mean that saves were mixed up.
            if (!saved || Json::parse(saved->body)["data"]["PLayerLevel"]["i"] != p) ++failures;
        });
    for (auto& player : players)
        player.join();
    ASSERT_EQ(failures, 0);
    for (int p = 0; p < Players; ++p) {
        // One save a round from base 0 ends at revision 20, and two events a round make 40.
        EXPECT_EQ(revisions[p], Rounds) << "player " << p;
        EXPECT_EQ(s.storage.CountEvents(ids[p]), 2 * Rounds) << "player " << p;
    }
}

// The allowance is a burst of three, refilled by one a second. Three quick requests use it up, the
// fourth is refused, and Retry-After gives the one second until the next is due.
TEST(Service, TooManyRequestsWaitTheirTurn) {
    auto options = RunningService::Quiet();
    options.ratePerToken = 1;
    options.burstPerToken = 3;
    SqliteService s(options);
    httplib::Client client(s.service.Url());
    const std::string token = LoginToken(client, "eager");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(client.Get("/v1/time", Bearer(token))->status, 200);
    auto refused = client.Get("/v1/time", Bearer(token));
    EXPECT_EQ(refused->status, 429);
    EXPECT_EQ(refused->get_header_value("Retry-After"), "1");
    // A new login brings a new token with an allowance of its own, though both come from the same
    // address.
    EXPECT_EQ(client.Get("/v1/time", Bearer(LoginToken(client, "calm")))->status, 200) << "other sessions go on";
}

// Serves a folder written by the test and checks the headers, the conditional requests and the
// choice between game.js and its .br copy, here through httplib's own client.
TEST(Service, StaticFilesComeWithTypesPrecompressionAndCacheRules) {
    testing_support::TempFolder web;
    std::ofstream(web / "index.html") << "<!doctype html><title>Egg Tower</title>";
    std::ofstream(web / "sw.js") << "self.addEventListener('fetch', () => {});";
    // The explicit 8 keeps the bytes after the leading zero, where a plain C string would end at
    // once.
    std::ofstream(web / "game.wasm", std::ios::binary) << std::string("\0asm\1\0\0\0", 8);
    const std::string brotli("\x1b\x03\x00\xf8\x25\x80\x82\x94\x58\x00", 10); // served as it is
    std::ofstream(web / "game.js") << "console.log('plain');";
    std::ofstream(web / "game.js.br", std::ios::binary) << brotli;
    std::ofstream(web / ".secret") << "hidden";
    auto options = RunningService::Quiet();
    options.staticFolder = web.Path();
    SqliteService s(options);
    httplib::Client client(s.service.Url());
    // httplib would otherwise unpack the brotli answer or fail on it, and the comparison with the
    // stored bytes needs them as sent.
    client.set_decompress(false);

    auto page = client.Get("/");
    ASSERT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(page->get_header_value("Cache-Control"), "no-cache");
    auto worker = client.Get("/sw.js");
    EXPECT_EQ(worker->get_header_value("Cache-Control"), "no-cache") << "an update must reach players";
    EXPECT_EQ(worker->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
    auto wasm = client.Get("/game.wasm");
    EXPECT_EQ(wasm->get_header_value("Content-Type"), "application/wasm");
    EXPECT_EQ(wasm->get_header_value("Cache-Control"), "no-cache")
        << "the wasm keeps its name across builds: a day-old copy beside a new page breaks the game";
    // This file appears after the service has started and is still found. Unlike the page, the
    // worker and the wasm it may be cached for a day, 86400 seconds.
    std::ofstream(web / "icon.png", std::ios::binary) << "\x89PNG";
    EXPECT_EQ(client.Get("/icon.png")->get_header_value("Cache-Control"), "public, max-age=86400");

    // Revalidation: an unchanged file costs a 304 without a body; each encoding has its own tag.
    const std::string tag = wasm->get_header_value("ETag");
    // An empty tag would make the If-None-Match check below meaningless.
    ASSERT_FALSE(tag.empty());
    auto unchanged = client.Get("/game.wasm", {{"If-None-Match", tag}});
    EXPECT_EQ(unchanged->status, 304);
    EXPECT_TRUE(unchanged->body.empty());
    EXPECT_EQ(client.Get("/game.wasm", {{"If-None-Match", "\"other\""}})->status, 200);
    // The two forms of game.js differ in bytes, so a tag taken from one must not validate the
    // other.
    EXPECT_NE(client.Get("/game.js", {{"Accept-Encoding", "br"}})->get_header_value("ETag"),
              client.Get("/game.js")->get_header_value("ETag"));

    auto packed = client.Get("/game.js", {{"Accept-Encoding", "gzip, deflate, br"}});
    EXPECT_EQ(packed->get_header_value("Content-Encoding"), "br");
    EXPECT_EQ(packed->body, brotli) << "the precompressed file itself, not compressed again";
    auto plain = client.Get("/game.js");
    EXPECT_EQ(plain->body, "console.log('plain');");

    // Covers a hidden file that exists, a climb out of the folder both plain and percent-encoded,
    // a missing file and a folder path. All get the same 404, so the answer doesn't tell which
    // case it was.
    for (const char* path : {"/.secret", "/../server.log", "/%2e%2e/etc/passwd", "/missing.js", "/sub/"})
        EXPECT_EQ(client.Get(path)->status, 404) << path;
}

TEST(Service, TheAdminPageNeedsTheTokenAndEscapesWhatPlayersSent) {
    auto options = RunningService::Quiet();
    options.adminToken = "s3cret-admin";
    SqliteService s(options);
    httplib::Client client(s.service.Url());
    const std::string token = LoginToken(client, "admin-check");
    // The id passes the checks on events, so markup does reach the database. Making it harmless is
    // left to the page that shows it.
    client.Post("/v1/events", Bearer(token), R"({"events":[{"id":"<script>x","timeMs":1}]})", "application/json");

    EXPECT_EQ(client.Get("/admin")->status, 401);
    EXPECT_EQ(client.Get("/admin", Bearer("wrong"))->status, 401);
    // A browser can log in this way: the admin token is the password of HTTP basic authentication.
    // The calls above had no credentials and a wrong bearer token.
    client.set_basic_auth("admin", "s3cret-admin");
    auto page = client.Get("/admin");
    ASSERT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<svg"), std::string::npos);
    // Both checks are needed. The escaped text proves that the event is on the page at all;
    // without it, the absence of the raw tag would also hold for a page that left the event out.
    EXPECT_NE(page->body.find("&lt;script&gt;x"), std::string::npos);
    EXPECT_EQ(page->body.find("<script>"), std::string::npos);
}

TEST(Service, EachRequestIsLoggedWithoutTokensOrSaves) {
    std::mutex mutex;
    std::vector<std::string> lines;
    auto options = RunningService::Quiet();
    // The service calls this from its own threads, so the lines are guarded by the mutex. Both are
    // declared before the service and outlive it.
    options.logLine = [&](const std::string& line) {
        std::lock_guard lock(mutex);
        lines.push_back(line);
    };
    SqliteService s(options);
    httplib::Client client(s.service.Url());
    const std::string token = LoginToken(client, "logged");
    // The odd amount is a marker to search the log for.
    client.Put("/v1/save", Bearer(token), R"({"baseRevision":0,"data":{"money":{"d":424242.5}}})", "application/json");
    client.Get("/v1/time?token=" + token, Bearer(token));
    // The line is written just after the answer goes out.
    for (int i = 0; i < 500 && [&] { std::lock_guard lock(mutex); return lines.size() < 3; }(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The wait above lasts at most about a second, 500 times 2 ms, and then the count below fails
    // instead of hanging.
    std::lock_guard lock(mutex);
    ASSERT_EQ(lines.size(), 3u);
    // Each request came on a connection of its own, so the lines may come in any order.
    const auto logged = [&](std::string_view start) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); });
    };
    EXPECT_TRUE(logged("POST /v1/login 200 "));
    EXPECT_TRUE(logged("PUT /v1/save 200 "));
    // The request had the token in its query as well. The space straight after the path shows that
    // the query was left out of the line.
    EXPECT_TRUE(logged("GET /v1/time 200 "));
    for (const auto& line : lines) {
        EXPECT_TRUE(line.ends_with(" ms")) << line;
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        EXPECT_EQ(line.find("424242"), std::string::npos) << line;
    }
}

} // namespace
