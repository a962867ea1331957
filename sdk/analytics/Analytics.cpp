#include "sdk/analytics/Analytics.h"

#include "engine/scene/Context.h"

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
    if (id.empty() || id.size() > MaxIdBytes) return false;
    std::size_t i = 0;
    while (i < id.size()) {
        const auto lead = static_cast<unsigned char>(id[i]);
        std::uint32_t code = 0;
        std::size_t length = 0;
        if (lead < 0x80) {
            code = lead;
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            code = lead & 0x1Fu;
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            code = lead & 0x0Fu;
            length = 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            code = lead & 0x07u;
            length = 4;
        } else {
            return false; // stray continuation byte, overlong lead or beyond U+10FFFF
        }
        if (i + length > id.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(id[i + k]);
            if ((next & 0xC0u) != 0x80u) return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and code points past the Unicode range.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return false;
        i += length;
    }
    return true;
}

} // namespace sdk
