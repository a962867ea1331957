#include "sdk/analytics/Analytics.h"

#include "engine/scene/Context.h"
#include "sdk/backend/Protocol.h"

#include <cstdint>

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

struct InstalledAnalytics {
    std::shared_ptr<Analytics> service;
};

Analytics* InstalledIn(const engine::Context& context) {
    const InstalledAnalytics* installed = context.Find<InstalledAnalytics>();
    return installed ? installed->service.get() : nullptr;
}

} // namespace

Analytics& Analytics::Current() {
    // The session's own service, else the one the host installed before any session.
    if (Analytics* a = InstalledIn(engine::Context::Current())) return *a;
    if (Analytics* a = InstalledIn(engine::Context::Default())) return *a;
    return Dropping();
}

void Analytics::Install(std::unique_ptr<Analytics> analytics) { InstallShared(std::move(analytics)); }

void Analytics::InstallShared(std::shared_ptr<Analytics> analytics) {
    auto& installed = engine::Context::Current().Get<InstalledAnalytics>().service;
    // Swap first so the old service is destroyed after the new one is reachable.
    auto old = std::move(installed);
    installed = std::move(analytics);
    old.reset();
}

bool Analytics::IsWellFormedId(std::string_view id) {
    static_assert(MaxIdBytes == protocol::MaxEventIdBytes);
    return protocol::IsWellFormedEventId(id);
}

} // namespace sdk
