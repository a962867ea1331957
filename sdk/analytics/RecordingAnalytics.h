// An analytics service that keeps every call in memory, in order, so tests can
// check which design events the game sent. It records identifiers as given, unchecked.
#pragma once

#include "sdk/analytics/Analytics.h"

#include <optional>
#include <string>
#include <vector>

namespace sdk {

class RecordingAnalytics final : public Analytics {
public:
    struct Event {
        std::string id;
        std::optional<float> value; // empty for an event sent without a value
        bool operator==(const Event&) const = default;
    };

    // Installs a new recorder as Analytics::Current() and returns it; it lives until
    // the next Analytics::Install().
    static RecordingAnalytics& InstallNew();

    void Initialize() override { ++m_initializeCount; }
    void DesignEvent(std::string_view id) override;
    void DesignEvent(std::string_view id, float value) override;

    int InitializeCount() const { return m_initializeCount; }
    const std::vector<Event>& Events() const { return m_events; }
    // How many events carry this identifier.
    int Count(std::string_view id) const;
    // Forgets the events and the initialisations.
    void Clear();

private:
    int m_initializeCount = 0;
    std::vector<Event> m_events;
};

} // namespace sdk
