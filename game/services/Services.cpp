/*
 * Looks up the session's services and passes restarts to the host, answering false when no restart
 * function is set.
 */
#include "game/services/Services.h"

#include "engine/scene/Context.h"

namespace game {

Services& Services::Get() { return engine::Context::Current().Get<Services>(); }

sdk::BackendClient* Services::Backend() {
    if (sdk::BackendClient* own = Get().backend) return own;
    // Find can give null, so a missing default set ends as no backend.
    const Services* host = engine::Context::Default().Find<Services>();
    return host ? host->backend : nullptr;
}

bool Services::Restart(std::function<void()> replaceStore) {
    const auto& restart = Get().restart;
    if (!restart) return false;
    restart(std::move(replaceStore));
    return true;
}

} // namespace game
