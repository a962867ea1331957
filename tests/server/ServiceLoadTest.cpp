// The service under load: players served at once each get their own answers, and
// requests beyond a session's rate wait their turn while other sessions go on.
#include "tests/server/ServerFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using server_tests::Bearer;
using server_tests::HttpClient;
using server_tests::LoginToken;
using server_tests::ParseJson;
using server_tests::RunningService;
using server_tests::SqliteService;
using Json = nlohmann::json;

TEST(Service, PlayersServedAtOnceEachGetTheirOwnAnswers) {
    // Request threads in parallel through the rate limits, the session cache and the
    // SQLite connections (the thread-sanitizer run checks these paths too).
    auto options = RunningService::Quiet();
    // Rates and bursts are set far above what the test sends, so no request is refused with 429;
    // all players share one address, so the per-address limit matters as well.
    options.ratePerAddress = options.burstPerAddress = 1e6;
    options.ratePerToken = options.burstPerToken = 1e6;
    SqliteService s(options);
    constexpr int Players = 6, Rounds = 20;
    // Each thread writes only the entry with its own index, and the main thread reads them after
    // the joins, so no lock is needed.
    std::vector<std::int64_t> ids(Players, 0), revisions(Players, 0);
    std::atomic<int> failures{0};
    std::vector<std::thread> players;
    for (int p = 0; p < Players; ++p)
        players.emplace_back([&, p] {
            HttpClient client(s.service.Url());
            auto login = client.Post("/v1/login", R"({"kind":"custom","id":"crowd-)" + std::to_string(p) + R"("})",
                                     "application/json");
            // Failures are counted and checked on the main thread; the void cast lets the lambda
            // count and return in one statement.
            if (!login || login->status != 200) return void(++failures);
            const Json session = ParseJson(login->body);
            const auto headers = Bearer(session["sessionToken"]);
            ids[p] = std::stoll(session["playerId"].get<std::string>());
            for (int round = 0; round < Rounds; ++round) {
                auto time = client.Get("/v1/time", headers);
                auto events = client.Post("/v1/events", headers, R"({"events":[{"id":"a","timeMs":1},{"id":"b","timeMs":2}]})",
                                          "application/json");
                // Builds on the revision from this player's last answer. Another player's revision
                // would soon make the base wrong and the save fail.
                auto save = client.Put("/v1/save", headers,
                                       R"({"baseRevision":)" + std::to_string(revisions[p]) +
                                           R"(,"data":{"PLayerLevel":{"i":)" + std::to_string(p) + "}}}",
                                       "application/json");
                if (!time || time->status != 200 || !events || events->status != 200 || !save || save->status != 200)
                    return void(++failures);
                revisions[p] = ParseJson(save->body)["revision"];
            }
            auto saved = client.Get("/v1/save", headers);
            // Every player saves its own index as the level, so any other number here is someone
            // else's save.
            if (!saved || ParseJson(saved->body)["data"]["PLayerLevel"]["i"] != p) ++failures;
        });
    for (auto& player : players)
        player.join();
    // Checked first, because a player that stopped early leaves its id or revision short and would
    // make the checks below misleading.
    ASSERT_EQ(failures, 0);
    for (int p = 0; p < Players; ++p) {
        EXPECT_EQ(revisions[p], Rounds) << "player " << p;
        // Two events in each of 20 rounds make 40; more or fewer would mean that events were lost
        // or stored under another player.
        EXPECT_EQ(s.storage.CountEvents(ids[p]), 2 * Rounds) << "player " << p;
    }
}

TEST(Service, TooManyRequestsWaitTheirTurn) {
    auto options = RunningService::Quiet();
    // One request per second with a burst of three: the three requests below use up the burst, and
    // the fourth is refused.
    options.ratePerToken = 1;
    options.burstPerToken = 3;
    SqliteService s(options);
    HttpClient client(s.service.Url());
    const std::string token = LoginToken(client, "eager");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(client.Get("/v1/time", Bearer(token))->status, 200);
    auto refused = client.Get("/v1/time", Bearer(token));
    EXPECT_EQ(refused->status, 429);
    // At one request per second the next one is due within a second, so the client is told to wait
    // 1.
    EXPECT_EQ(refused->Header("Retry-After"), "1");
    // The second login opens a session with a burst of its own, so the first session's empty one
    // does not hold it back.
    EXPECT_EQ(client.Get("/v1/time", Bearer(LoginToken(client, "calm")))->status, 200) << "other sessions go on";
}

} // namespace
