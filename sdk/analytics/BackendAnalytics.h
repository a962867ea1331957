// An analytics service that sends design events to eggtower-server in batches: every
// 30 seconds (Tick), and whenever the host asks (Flush: on pause and on quit). Events
// the server has not taken are kept, in memory and in a small file beside the save,
// and sent once it can be reached again. The queue is bounded: when it is full the
// oldest events are dropped, and how many is logged and sent with the next batch as
// the event "analytics_dropped" (its value the count).
#pragma once

#include "sdk/analytics/Analytics.h"
#include "sdk/backend/BackendClient.h"
#include "sdk/backend/ProtocolBodies.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>

namespace sdk {

class BackendAnalytics final : public Analytics {
public:
    using OnSent = std::function<void(std::int64_t accepted)>;
    // Sends one batch; exactly one of the callbacks answers, later, on the main thread
    // (HttpBackendClient::SendEvents has this form).
    using Sender = std::function<void(protocol::EventsRequest, OnSent, BackendClient::OnError)>;
    using WallClock = std::function<std::chrono::sys_time<std::chrono::milliseconds>()>;
    using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

    struct Options {
        std::filesystem::path queueFile;           // unsent events; empty: memory only
        std::size_t capacity = 2000;               // events kept while unsent
        std::chrono::seconds interval{30};         // between batches
        WallClock wallClock;                       // the events' times; empty: the system clock
        SteadyClock steadyClock;                   // the interval's; empty: std::chrono::steady_clock
    };

    static constexpr std::string_view DroppedId = "analytics_dropped";

    // Reads the events a previous run left unsent (a file that is not a regular file,
    // is too large or holds garbled lines loses those lines, with a warning).
    BackendAnalytics(Sender sender, Options options);
    // Keeps what is still unsent in the queue file.
    ~BackendAnalytics() override;

    void Initialize() override {}
    // Malformed identifiers and values that are not finite are dropped with a warning.
    void DesignEvent(std::string_view id) override;
    void DesignEvent(std::string_view id, float value) override;

    // Sends a batch when the interval has passed since the last one.
    void Tick();
    // Sends a batch now (unless one is on its way) and writes the unsent events to the file.
    void Flush();

    std::size_t Pending() const { return m_queue.size() + m_inFlight.size(); }
    bool Sending() const { return m_sending; }
    std::int64_t Dropped() const { return m_dropped; }

private:
    void Add(std::string_view id, const float* value);
    void Send();
    void OnBatchSent(std::int64_t droppedReported);
    void OnBatchFailed(const BackendError& error);
    // Drops the oldest events past the capacity, counting them.
    void Trim();
    void Load();
    void Store();

    Sender m_sender;
    Options m_options;
    std::deque<protocol::Event> m_queue;
    std::deque<protocol::Event> m_inFlight; // the batch on its way
    bool m_sending = false;
    std::int64_t m_dropped = 0;      // dropped and not yet reported to the server
    bool m_storedQueue = false;      // the file holds events
    std::chrono::steady_clock::time_point m_lastBatch;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace sdk
