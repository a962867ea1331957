// Analytics of the browser game: each well-formed design event joins the page's queue
// (kept in localStorage), which sends it to eggtower-server in batches: every 30 s,
// when the page is hidden or left, and once a session starts.
#pragma once

#include "sdk/analytics/Analytics.h"

namespace platform {

class WebAnalytics final : public sdk::Analytics {
public:
    void Initialize() override;
    // Malformed identifiers and values that are not finite are dropped with a warning.
    void DesignEvent(std::string_view id) override;
    void DesignEvent(std::string_view id, float value) override;

private:
    void Add(std::string_view id, const float* value);
};

} // namespace platform
