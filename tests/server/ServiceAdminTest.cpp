// What the operator sees: the admin page behind its token, escaping what players sent,
// and one log line per request without tokens or saves.
#include "tests/server/ServerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using server_tests::Bearer;
using server_tests::HttpClient;
using server_tests::LoginToken;
using server_tests::RunningService;
using server_tests::SqliteService;

TEST(Service, TheAdminPageNeedsTheTokenAndEscapesWhatPlayersSent) {
    auto options = RunningService::Quiet();
    options.adminToken = "s3cret-admin";
    SqliteService s(options);
    HttpClient client(s.service.Url());
    const std::string token = LoginToken(client, "admin-check");
    client.Post("/v1/events", Bearer(token), R"({"events":[{"id":"<script>x","timeMs":1}]})", "application/json");

    EXPECT_EQ(client.Get("/admin")->status, 401);
    EXPECT_EQ(client.Get("/admin", Bearer("wrong"))->status, 401);
    client.SetBasicAuth("admin", "s3cret-admin");
    auto page = client.Get("/admin");
    ASSERT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<svg"), std::string::npos);
    EXPECT_NE(page->body.find("&lt;script&gt;x"), std::string::npos);
    EXPECT_EQ(page->body.find("<script>"), std::string::npos);
}

TEST(Service, EachRequestIsLoggedWithoutTokensOrSaves) {
    std::mutex mutex;
    std::vector<std::string> lines;
    auto options = RunningService::Quiet();
    options.logLine = [&](const std::string& line) {
        std::lock_guard lock(mutex);
        lines.push_back(line);
    };
    SqliteService s(options);
    HttpClient client(s.service.Url());
    const std::string token = LoginToken(client, "logged");
    client.Put("/v1/save", Bearer(token), R"({"baseRevision":0,"data":{"money":{"d":424242.5}}})", "application/json");
    client.Get("/v1/time?token=" + token, Bearer(token));
    // The line is written just after the answer goes out.
    for (int i = 0; i < 500 && [&] { std::lock_guard lock(mutex); return lines.size() < 3; }(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::lock_guard lock(mutex);
    ASSERT_EQ(lines.size(), 3u);
    // Each request came on a connection of its own, so the lines may come in any order.
    const auto logged = [&](std::string_view start) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); });
    };
    EXPECT_TRUE(logged("POST /v1/login 200 "));
    EXPECT_TRUE(logged("PUT /v1/save 200 "));
    EXPECT_TRUE(logged("GET /v1/time 200 "));
    for (const auto& line : lines) {
        EXPECT_TRUE(line.ends_with(" ms")) << line;
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        EXPECT_EQ(line.find("424242"), std::string::npos) << line;
    }
}

} // namespace
