/*
 * Queues events in memory, hands them to the sender one batch at a time, and saves what is unsent
 * on a flush, a failed batch and destruction. An event moves from m_queue to m_inFlight when its
 * batch leaves; success discards it there, failure puts it back at the front of the queue. Events
 * cut for lack of room become a count in m_dropped, which stays until a batch reporting it
 * succeeds. No state is locked, so calls and sender callbacks must share one thread.
 */
#include "sdk/analytics/BackendAnalytics.h"

#include "engine/app/DataFile.h"
#include "engine/log/Log.h"
#include "sdk/backend/Protocol.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

namespace sdk {

namespace {

// A queue file holds at most this much per event kept (an id of 64 bytes is far shorter
// even with every byte escaped), so a file past capacity times this is not ours.
constexpr std::uintmax_t MaxBytesPerEvent = 512;

std::chrono::sys_time<std::chrono::milliseconds> SystemNow() {
    return std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

} // namespace

BackendAnalytics::BackendAnalytics(Sender sender, Options options)
    : m_sender(std::move(sender)), m_options(std::move(options)) {
    if (!m_options.wallClock) m_options.wallClock = SystemNow;
    if (!m_options.steadyClock) m_options.steadyClock = [] { return std::chrono::steady_clock::now(); };
    // A capacity of 0 becomes 1 here, before Load uses it for its size limit and for trimming.
    m_options.capacity = std::max<std::size_t>(m_options.capacity, 1);
    // The interval starts at construction, so with 30 seconds Tick sends nothing during the first
    // 30.
    m_lastBatch = m_options.steadyClock();
    Load();
}

BackendAnalytics::~BackendAnalytics() {
    *m_alive = false;
    Store();
}

void BackendAnalytics::DesignEvent(std::string_view id) { Add(id, nullptr); }

void BackendAnalytics::DesignEvent(std::string_view id, float value) { Add(id, &value); }

void BackendAnalytics::Add(std::string_view id, const float* value) {
    // Checked first, so that the warning further down can quote the id without putting control
    // characters in the log.
    if (!IsWellFormedId(id)) {
        engine::Log::Warning("BackendAnalytics: dropped an event with a malformed id");
        return;
    }
    if (value && !std::isfinite(*value)) {
        engine::Log::Warning("BackendAnalytics: dropped event \"" + std::string(id) +
                             "\" with a value that is not finite");
        return;
    }
    protocol::Event event;
    event.id = id;
    if (value) event.value = *value;
    // A wall clock set before 1970 gives time 0 instead of a negative one.
    event.timeMs = std::max<std::int64_t>(m_options.wallClock().time_since_epoch().count(), 0);
    m_queue.push_back(std::move(event));
    Trim();
}

void BackendAnalytics::Tick() {
    if (m_options.steadyClock() - m_lastBatch >= m_options.interval) Send();
}

void BackendAnalytics::Flush() {
    Send();
    Store();
}

void BackendAnalytics::Send() {
    // Stamped before the early return, so an idle or failed attempt also makes Tick wait a full
    // interval.
    m_lastBatch = m_options.steadyClock();
    // Only one batch may be out, since m_inFlight holds just one. An empty queue still sends when
    // drops await reporting.
    if (m_sending || (m_queue.empty() && m_dropped == 0)) return;
    protocol::EventsRequest batch;
    const std::int64_t droppedReported = m_dropped;
    if (droppedReported > 0) {
        protocol::Event dropped;
        dropped.id = DroppedId;
        dropped.value = static_cast<float>(droppedReported);
        dropped.timeMs = std::max<std::int64_t>(m_options.wallClock().time_since_epoch().count(), 0);
        batch.events.push_back(std::move(dropped));
    }
    while (!m_queue.empty() && batch.events.size() < protocol::MaxEventsPerBatch) {
        batch.events.push_back(m_queue.front());
        m_inFlight.push_back(std::move(m_queue.front()));
        m_queue.pop_front();
    }
    m_sending = true;
    std::weak_ptr<bool> alive = m_alive;
    m_sender(
        std::move(batch),
        [this, alive, droppedReported](std::int64_t) {
            // The weak pointer expires with the object, so a late answer does not touch a
            // destroyed instance.
            if (!alive.expired()) OnBatchSent(droppedReported);
        },
        [this, alive](const BackendError& error) {
            if (!alive.expired()) OnBatchFailed(error);
        });
}

void BackendAnalytics::OnBatchSent(std::int64_t droppedReported) {
    m_sending = false;
    m_inFlight.clear();
    // Subtracts instead of zeroing: with 5 reported and 3 more dropped meanwhile, 8 - 5 leaves 3
    // for the next batch.
    m_dropped -= droppedReported;
    if (!m_queue.empty()) {
        Send(); // what piled up while the server was away goes out batch by batch
    } else if (m_storedQueue) {
        Store();
    }
}

void BackendAnalytics::OnBatchFailed(const BackendError& error) {
    m_sending = false;
    // Back to the front, in order: the queue stays oldest first.
    m_queue.insert(m_queue.begin(), std::make_move_iterator(m_inFlight.begin()),
                   std::make_move_iterator(m_inFlight.end()));
    // Must be emptied before Trim, which would otherwise count these events twice and drop too
    // many.
    m_inFlight.clear();
    Trim();
    engine::Log::Warning("BackendAnalytics: " + std::to_string(m_queue.size()) +
                         " events kept for later: " + error.message);
    Store();
}

void BackendAnalytics::Trim() {
    // Events in flight use up capacity too: with 2000 allowed and 100 in flight, 1900 may stay
    // queued, so a queue of 1901 loses its oldest one.
    const std::size_t kept = m_options.capacity > m_inFlight.size() ? m_options.capacity - m_inFlight.size() : 0;
    if (m_queue.size() <= kept) return;
    const std::size_t excess = m_queue.size() - kept;
    // Logged only when the count leaves zero, so a long outage does not warn for every event.
    if (m_dropped == 0) engine::Log::Warning("BackendAnalytics: the queue is full; the oldest events are dropped");
    m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(excess));
    m_dropped += static_cast<std::int64_t>(excess);
}

// The file: one JSON object per line, each event as the server takes it; a first line
// {"dropped":N} when events were dropped and not yet reported.
void BackendAnalytics::Load() {
    if (m_options.queueFile.empty()) return;
    std::string why;
    // With the default capacity the limit is 2000 * 512 + 4096 = 1,028,096 bytes.
    const auto bytes =
        engine::ReadDataFile(m_options.queueFile, m_options.capacity * MaxBytesPerEvent + 4096, why);
    if (!bytes) {
        if (!why.empty())
            engine::Log::Warning("BackendAnalytics: unsent events not read from \"" + m_options.queueFile.string() +
                                 "\": " + why);
        return;
    }
    // Set only after a successful read, so Store does not delete a file that could not be read
    // when there is nothing to keep.
    m_storedQueue = true;
    std::istringstream lines(*bytes);
    std::string line;
    int garbled = 0;
    while (std::getline(lines, line)) {
        // Parses without exceptions: a broken line gives a discarded value, which is not an object
        // and fails the test below.
        const protocol::Json json = protocol::Json::parse(line, nullptr, false);
        if (json.is_object() && json.size() == 1 && json.contains("dropped") &&
            json["dropped"].is_number_unsigned()) {
            // Capped at 2^30 per line, so a huge number cannot turn negative in the cast.
            m_dropped += static_cast<std::int64_t>(std::min<std::uint64_t>(json["dropped"].get<std::uint64_t>(), 1u << 30));
            continue;
        }
        // Each line is checked as the server checks a batch of one.
        protocol::EventsRequest one;
        std::string error;
        if (protocol::FromJson(protocol::Json{{"events", protocol::Json::array({json})}}, one, error)) {
            m_queue.push_back(std::move(one.events.front()));
        } else {
            ++garbled;
        }
    }
    if (garbled > 0)
        engine::Log::Warning("BackendAnalytics: " + std::to_string(garbled) + " garbled lines in \"" +
                             m_options.queueFile.string() + "\" skipped");
    Trim();
}

void BackendAnalytics::Store() {
    if (m_options.queueFile.empty()) return;
    const auto& path = m_options.queueFile;
    std::error_code ignored;
    if (Pending() == 0 && m_dropped == 0) {
        // A leftover file would make the next run send events the server has already taken.
        if (m_storedQueue && engine::InspectDataFile(path, UINTMAX_MAX) == engine::DataFileKind::Regular)
            std::filesystem::remove(path, ignored);
        m_storedQueue = false;
        return;
    }
    if (engine::InspectDataFile(path, UINTMAX_MAX) == engine::DataFileKind::NotAFile) {
        engine::Log::Warning("BackendAnalytics: \"" + path.string() + "\" is not a regular file; unsent events are not kept");
        return;
    }
    std::string text;
    if (m_dropped > 0) text += protocol::Json{{"dropped", m_dropped}}.dump() + '\n';
    // The batch on its way too: if its answer never comes, the next run sends it again.
    for (const auto* events : {&m_inFlight, &m_queue})
        for (const protocol::Event& e : *events)
            text += protocol::ToJson(e).dump() + '\n';
    // Written beside and renamed over, so a crash leaves the old file or the new one.
    auto temporary = path;
    temporary += ".tmp";
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
    std::filesystem::remove(temporary, ignored); // whatever sat there, a FIFO included
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Flushing here reveals a failed write before the rename, so the previous file stays
        // intact. The scope then closes the stream before the file is renamed.
        if (!out.flush()) {
            engine::Log::Warning("BackendAnalytics: cannot write \"" + temporary.string() + "\"");
            return;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        engine::Log::Warning("BackendAnalytics: cannot write \"" + path.string() + "\": " + error.message());
        return;
    }
    m_storedQueue = true;
}

} // namespace sdk
