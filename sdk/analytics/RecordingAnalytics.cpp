/*
 * Keeps events in a vector in call order and counts matches by scanning it.
 */
#include "sdk/analytics/RecordingAnalytics.h"

namespace sdk {

RecordingAnalytics& RecordingAnalytics::InstallNew() {
    auto recorder = std::make_unique<RecordingAnalytics>();
    // Taken before the move below empties the pointer; the recorder itself stays at the same
    // address, so the reference remains good.
    auto& ref = *recorder;
    Install(std::move(recorder));
    return ref;
}

void RecordingAnalytics::DesignEvent(std::string_view id) {
    m_events.push_back({std::string(id), std::nullopt});
}

void RecordingAnalytics::DesignEvent(std::string_view id, float value) {
    m_events.push_back({std::string(id), value});
}

int RecordingAnalytics::Count(std::string_view id) const {
    int n = 0;
    for (const auto& event : m_events)
        if (event.id == id) ++n;
    return n;
}

void RecordingAnalytics::Clear() {
    m_initializeCount = 0;
    m_events.clear();
}

} // namespace sdk
