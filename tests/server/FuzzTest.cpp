// Malformed requests of every kind against the real service: bad JSON, wrong types,
// missing and huge fields, bad tokens, garbage bodies, truncated bodies, unknown
// paths. Each must get a 4xx with a JSON reason, and the service must live on. The
// test command sends a few thousand; tools/server-fuzz.sh sends 100,000 under the
// address sanitizer (EGG_FUZZ_REQUESTS sets the count).
#include "tests/server/ServerFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <charconv>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>

namespace {

using server_tests::Bearer;
using server_tests::HttpClient;
using server_tests::LoginToken;
using server_tests::ParseJson;
using server_tests::Result;
using server_tests::RunningService;
using server_tests::SqliteService;
using Json = nlohmann::json;

int RequestCount() {
    if (const char* text = std::getenv("EGG_FUZZ_REQUESTS")) {
        int n = 0;
        const auto [end, error] = std::from_chars(text, text + std::strlen(text), n);
        if (error == std::errc() && n > 0) return n;
    }
    return 3000;
}

// Valid bodies to break, one per endpoint that takes a body.
struct Seed {
    const char* method;
    const char* path;
    Json body;
};

Json WrongType(std::mt19937& random) {
    switch (random() % 7) {
    case 0: return nullptr;
    case 1: return Json::array({1, 2});
    case 2: return Json::object({{"x", 1}});
    case 3: return std::string(70000, 'x'); // beyond every limit and the body's size
    case 4: return 1e308;
    case 5: return -1;
    default: return "text";
    }
}

// A body that cannot be valid: the seed with one field given a wrong type or removed,
// cut short, deeply nested, or garbage.
std::string Break(const Seed& seed, std::mt19937& random) {
    Json body = seed.body;
    const std::string text = body.dump();
    switch (random() % 6) {
    case 0: { // one required field of the wrong type (or an event's, or a save entry's)
        auto& target = body.contains("events") ? body["events"][0] : body;
        auto it = std::next(target.begin(), static_cast<long>(random() % target.size()));
        for (Json wrong = WrongType(random);; wrong = WrongType(random))
            if (wrong.type() != it->type() && !(it.key() == "value" && wrong.is_number()) &&
                !(it.key() == "titleId" && wrong.is_string() && wrong.get<std::string>().size() < 100)) {
                *it = wrong;
                break;
            }
        return body.dump();
    }
    case 1: { // a required field missing
        const char* required = body.contains("events") ? "events" : body.contains("data") ? "data" : "id";
        body.erase(required);
        return body.dump();
    }
    case 2: return text.substr(0, random() % text.size()); // cut short
    case 3: return std::string(200 + random() % 3000, '[');  // nested past reason
    case 4: { // bytes that are not JSON at all
        std::string garbage(1 + random() % 400, '\0');
        for (auto& c : garbage)
            c = static_cast<char>(random());
        garbage[0] = '#';
        return garbage;
    }
    default: { // a batch too big, or an event id that is not UTF-8
        if (body.contains("events")) {
            body["events"] = Json::array();
            for (int i = 0; i < 501; ++i)
                body["events"].push_back({{"id", "e"}, {"timeMs", 1}});
            return body.dump();
        }
        return std::string("{\"kind\":\"custom\",\"id\":\"\xff\xfe\"}");
    }
    }
}

// Sends a request whose body stops before its Content-Length, then closes; the answer,
// if any comes, must be a 4xx.
bool TruncatedRequestIsRefused(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
    const std::string request =
        "POST /v1/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 400\r\n\r\n{\"kind\":";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    shutdown(fd, SHUT_WR);
    char answer[64] = {};
    const auto n = recv(fd, answer, sizeof answer - 1, 0);
    close(fd);
    return n <= 0 || std::string_view(answer).starts_with("HTTP/1.1 4");
}

TEST(Fuzz, EveryMalformedRequestGetsA4xxAndTheServiceLivesOn) {
    auto options = RunningService::Quiet();
    options.ratePerAddress = 0;
    options.ratePerToken = 0;
    SqliteService s(options);
    HttpClient client(s.service.Url());
    client.SetKeepAlive(true);
    client.SetTcpNoDelay(true);
    const std::string token = LoginToken(client, "fuzzer");
    ASSERT_FALSE(token.empty());

    const Seed seeds[] = {
        {"POST", "/v1/login", {{"kind", "android"}, {"id", "dev"}, {"titleId", "EGGT0"}, {"createAccount", true}}},
        {"POST", "/v1/events", {{"events", Json::array({{{"id", "level_up"}, {"timeMs", 5}, {"value", 2.5}}})}}},
        {"PUT", "/v1/save", {{"baseRevision", 0}, {"data", {{"money", {{"d", 1.5}}}}}}},
    };
    std::mt19937 random(20261223);
    const int requests = RequestCount();
    int answered = 0;
    std::map<int, int> statuses;
    for (int i = 0; i < requests; ++i) {
        const int kind = static_cast<int>(random() % 10);
        if (kind == 9) {
            ASSERT_TRUE(TruncatedRequestIsRefused(s.service.Port())) << "request " << i;
            ++answered;
            continue;
        }
        std::string body;
        auto send = [&]() -> Result {
            if (kind < 7) {
                const Seed& seed = seeds[random() % std::size(seeds)];
                body = Break(seed, random);
                const auto headers = Bearer(token);
                return std::string_view(seed.method) == "PUT" ? client.Put(seed.path, headers, body, "application/json")
                                                              : client.Post(seed.path, headers, body, "application/json");
            }
            if (kind == 7) { // a bad token on an endpoint that needs one
                std::string bad = token;
                bad[random() % bad.size()] = "gZ \x01-"[random() % 5]; // never a hex digit
                return client.Get(random() % 2 ? "/v1/time" : "/v1/save", Bearer(bad));
            }
            // a path or method the service does not have
            const char* paths[] = {"/v1/login", "/v1/time/x", "/v2/time", "/v1/../v1/time", "/v1/save?x=%00"};
            return client.Delete(paths[random() % std::size(paths)]);
        };
        const Result result = send();
        ASSERT_TRUE(result) << "request " << i << ": no answer (" << client.LastError() << ")";
        ++statuses[result->status];
        ASSERT_GE(result->status, 400) << "request " << i << ": " << body.substr(0, 300);
        ASSERT_LT(result->status, 500) << "request " << i << ": " << result->body;
        ASSERT_TRUE(ParseJson(result->body, false).contains("error")) << result->body;
        ++answered;
    }
    EXPECT_EQ(answered, requests);
    // Still serving after all of it.
    EXPECT_EQ(client.Get("/v1/time", Bearer(token))->status, 200);
    std::string summary;
    for (const auto& [status, count] : statuses)
        summary += std::to_string(status) + ": " + std::to_string(count) + "  ";
    std::printf("%d malformed requests, answers %s\n", requests, summary.c_str());
}

} // namespace
