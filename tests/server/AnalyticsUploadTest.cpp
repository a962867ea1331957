// The analytics uploader over the desktop's HTTP client against the real service:
// events wait while the server cannot be reached (across runs, in the queue file),
// go out in batches once it can, and a full queue loses its oldest events with a count.
#include "tests/server/ServerFixture.h"

#include "engine/log/Log.h"
#include "engine/loop/MainThreadQueue.h"
#include "sdk/analytics/BackendAnalytics.h"
#include "sdk/backend/HttpBackendClient.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cmath>
#include <sys/stat.h>
#include <functional>
#include <limits>

namespace {

using namespace std::chrono_literals;
using server_tests::SqliteService;
namespace protocol = sdk::protocol;

std::string ClosedUrl() {
    httplib::Server probe;
    return "http://127.0.0.1:" + std::to_string(probe.bind_to_any_port("127.0.0.1"));
}

// The uploader's side of a test: a client (to a server that is down, or a live one,
// swapped as a test goes on), the batches it was handed, and a steady clock to move.
struct Uploading {
    engine::MainThreadQueue queue;
    engine::LogCapture log;
    testing_support::TempFolder folder;
    std::unique_ptr<sdk::HttpBackendClient> client;
    std::vector<protocol::EventsRequest> batches;
    std::chrono::steady_clock::time_point now{};

    void Connect(const std::string& url, bool login) {
        sdk::HttpBackendOptions options;
        options.baseUrl = url;
        // A closed port refuses at once; a live server gets time to answer even on a
        // busy machine under the thread sanitizer (one try, no retry to hide a slow one).
        options.connectTimeout = options.readTimeout = 5s;
        options.attempts = 1;
        client = std::make_unique<sdk::HttpBackendClient>(queue, options);
        if (!login) return;
        bool done = false;
        client->LoginWithCustomId("analytics-device", true, [&] { done = true; }, [&](const sdk::BackendError&) { done = true; });
        DrainUntil([&] { return done; });
        ASSERT_TRUE(client->IsLoggedIn());
    }
    std::unique_ptr<sdk::BackendAnalytics> Uploader(std::size_t capacity = 2000) {
        sdk::BackendAnalytics::Options options;
        options.queueFile = folder / "analytics-unsent.jsonl";
        options.capacity = capacity;
        options.steadyClock = [this] { return now; };
        return std::make_unique<sdk::BackendAnalytics>(
            [this](protocol::EventsRequest events, sdk::BackendAnalytics::OnSent onSent, sdk::BackendClient::OnError onError) {
                batches.push_back(events);
                client->SendEvents(std::move(events), std::move(onSent), std::move(onError));
            },
            std::move(options));
    }
    void DrainUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            queue.Drain();
            std::this_thread::sleep_for(2ms);
        }
    }
    void Settle(sdk::BackendAnalytics& uploader) {
        DrainUntil([&] { return !uploader.Sending(); });
    }
};

std::map<std::string, std::int64_t> EventsById(server::Storage& storage) {
    std::map<std::string, std::int64_t> counts;
    for (const auto& [id, count] : storage.GetStats(0).eventsById)
        counts[id] = count;
    return counts;
}

TEST(AnalyticsUpload, EventsWaitForTheServerAcrossRunsAndArriveWhenItIsBack) {
    Uploading u;
    u.Connect(ClosedUrl(), false);
    {
        auto uploader = u.Uploader();
        uploader->DesignEvent("level_up", 3.0f);
        uploader->DesignEvent("floor_bought");
        uploader->DesignEvent("floor_bought");
        // Checked as the file sink checks them: never queued, never sent.
        uploader->DesignEvent("bad\x01id");
        uploader->DesignEvent(std::string(65, 'x'));
        uploader->DesignEvent("nan_value", std::numeric_limits<float>::quiet_NaN());

        u.now += 29s;
        uploader->Tick();
        EXPECT_TRUE(u.batches.empty()) << "a batch before 30 s";
        u.now += 1s;
        uploader->Tick();
        ASSERT_EQ(u.batches.size(), 1u);
        u.Settle(*uploader);
        EXPECT_EQ(uploader->Pending(), 3u);
        EXPECT_TRUE(u.log.Contains("3 events kept for later"));
    } // the game quits with the server still down

    ASSERT_TRUE(std::filesystem::is_regular_file(u.folder / "analytics-unsent.jsonl"));
    SqliteService s;
    u.Connect(s.service.Url(), true);
    auto uploader = u.Uploader();
    EXPECT_EQ(uploader->Pending(), 3u);
    uploader->Flush(); // as on a pause
    u.Settle(*uploader);
    EXPECT_EQ(uploader->Pending(), 0u);
    EXPECT_EQ(EventsById(s.storage), (std::map<std::string, std::int64_t>{{"floor_bought", 2}, {"level_up", 1}}));
    ASSERT_EQ(u.batches.back().events.size(), 3u);
    EXPECT_EQ(u.batches.back().events[0].value, 3.0f);
    EXPECT_FALSE(std::filesystem::exists(u.folder / "analytics-unsent.jsonl")) << "nothing left to keep";
}

TEST(AnalyticsUpload, AFullQueueDropsTheOldestAndSendsHowManyWentMissing) {
    Uploading u;
    u.Connect(ClosedUrl(), false);
    auto uploader = u.Uploader(3);
    for (const char* id : {"e1", "e2", "e3"})
        uploader->DesignEvent(id);
    uploader->Flush();
    u.Settle(*uploader); // refused: kept
    for (const char* id : {"e4", "e5"})
        uploader->DesignEvent(id);
    EXPECT_EQ(uploader->Dropped(), 2);
    EXPECT_TRUE(u.log.Contains("the queue is full; the oldest events are dropped"));

    SqliteService s;
    u.Connect(s.service.Url(), true);
    uploader->Flush();
    u.Settle(*uploader);
    ASSERT_FALSE(u.batches.empty());
    std::vector<std::string> sent;
    for (const auto& e : u.batches.back().events)
        sent.push_back(e.id);
    EXPECT_EQ(sent, (std::vector<std::string>{"analytics_dropped", "e3", "e4", "e5"}));
    EXPECT_EQ(u.batches.back().events[0].value, 2.0f);
    EXPECT_EQ(EventsById(s.storage).size(), 4u);
    EXPECT_EQ(uploader->Dropped(), 0);
    EXPECT_EQ(uploader->Pending(), 0u);
}

TEST(AnalyticsUpload, AQueueFileThatIsNotOursIsLeftAlone) {
    Uploading u;
    u.Connect(ClosedUrl(), false);
    const auto file = u.folder / "analytics-unsent.jsonl";
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    {
        auto uploader = u.Uploader(); // would block for good if it opened the FIFO
        uploader->DesignEvent("e1");
    }
    EXPECT_TRUE(u.log.Contains("not a regular file"));
    std::filesystem::remove(file);
    std::ofstream(file) << "{\"id\":\"ok\",\"timeMs\":5}\nnot json\n{\"id\":\"\\u0001\",\"timeMs\":5}\n";
    auto uploader = u.Uploader();
    EXPECT_EQ(uploader->Pending(), 1u);
    EXPECT_TRUE(u.log.Contains("2 garbled lines"));
}

} // namespace
