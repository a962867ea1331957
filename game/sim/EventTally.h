// An analytics service for headless runs: counts every design event by identifier and
// keeps the events sent since the last look, so a dump can show what the game reported
// without the memory of a day's run growing with it.
#pragma once
// Private to game/sim: only its own files include this header.

#include "sdk/analytics/Analytics.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace game::sim {

class EventTally final : public sdk::Analytics {
public:
    struct Event {
        std::string id;
        std::optional<float> value;
    };

    void Initialize() override {}
    void DesignEvent(std::string_view id) override { Add(id, std::nullopt); }
    void DesignEvent(std::string_view id, float value) override { Add(id, value); }

    // Identifiers in the order first sent, each with how often it was sent.
    const std::vector<std::pair<std::string, long long>>& Counts() const { return m_counts; }
    // The events since the last call, in order.
    std::vector<Event> TakeRecent() { return std::exchange(m_recent, {}); }

private:
    void Add(std::string_view id, std::optional<float> value) {
        m_recent.push_back({std::string(id), value});
        for (auto& [known, count] : m_counts)
            if (known == id) {
                ++count;
                return;
            }
        m_counts.emplace_back(std::string(id), 1);
    }

    std::vector<std::pair<std::string, long long>> m_counts;
    std::vector<Event> m_recent;
};

} // namespace game::sim
