/*
 * Checks design events and passes the accepted ones to the page's script, which stamps them with
 * the browser's clock. Both DesignEvent overloads meet in Add, where a null pointer means an event
 * without a value.
 */
#include "platform/web/WebAnalytics.h"

#include "engine/log/Log.h"

#include <emscripten.h>

#include <cmath>
#include <string>

namespace platform {

namespace {

EM_JS(void, egg_event, (const char* id, int hasValue, double value), {
    EggTower.events.add(UTF8ToString(id), hasValue ? value : null, Date.now());
});
EM_JS(void, egg_events_start, (), { EggTower.events.start(); });

} // namespace

void WebAnalytics::Initialize() { egg_events_start(); }

void WebAnalytics::DesignEvent(std::string_view id) { Add(id, nullptr); }

void WebAnalytics::DesignEvent(std::string_view id, float value) { Add(id, &value); }

void WebAnalytics::Add(std::string_view id, const float* value) {
    if (!IsWellFormedId(id)) {
        engine::Log::Warning("Analytics: event dropped, its id is malformed");
        return;
    }
    if (value && !std::isfinite(*value)) {
        engine::Log::Warning("Analytics: event dropped, its value is not finite");
        return;
    }
    // UTF8ToString reads up to a zero byte, which a string_view need not have.
    const std::string text(id);
    // The flag tells a value of 0 from no value, which reaches the page as null.
    egg_event(text.c_str(), value ? 1 : 0, value ? *value : 0.0);
}

} // namespace platform
