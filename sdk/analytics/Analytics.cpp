#include "sdk/analytics/Analytics.h"

#include "sdk/backend/Protocol.h"

namespace sdk {

namespace {

class NullAnalytics final : public Analytics {
public:
    void Initialize() override {}
    void DesignEvent(std::string_view) override {}
    void DesignEvent(std::string_view, float) override {}
};

NullAnalytics& Dropping() {
    static NullAnalytics sink;
    return sink;
}

std::unique_ptr<Analytics>& Installed() {
    static std::unique_ptr<Analytics> installed;
    return installed;
}

} // namespace

Analytics& Analytics::Current() {
    auto& installed = Installed();
    if (installed) return *installed;
    return Dropping();
}

void Analytics::Install(std::unique_ptr<Analytics> analytics) {
    // Swap first so the old service is destroyed after the new one is reachable.
    auto old = std::move(Installed());
    Installed() = std::move(analytics);
    old.reset();
}

bool Analytics::IsWellFormedId(std::string_view id) {
    static_assert(MaxIdBytes == protocol::MaxEventIdBytes);
    return protocol::IsWellFormedEventId(id);
}

} // namespace sdk
