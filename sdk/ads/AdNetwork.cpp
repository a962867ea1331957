// The ad network of each session.
#include "sdk/ads/AdNetwork.h"

#include "engine/scene/Context.h"
#include "sdk/ads/HouseAdNetwork.h"

namespace sdk {

namespace {

struct InstalledNetwork {
    std::shared_ptr<AdNetwork> network;
};

} // namespace

std::shared_ptr<AdNetwork> AdNetwork::Current() {
    // The session's own network, else the one installed before any session, else a
    // house network made for the session on first use.
    engine::Context& context = engine::Context::Current();
    if (const InstalledNetwork* own = context.Find<InstalledNetwork>(); own && own->network) return own->network;
    if (const InstalledNetwork* host = engine::Context::Default().Find<InstalledNetwork>(); host && host->network)
        return host->network;
    auto& made = context.Get<InstalledNetwork>().network;
    made = std::make_shared<HouseAdNetwork>();
    return made;
}

void AdNetwork::SetCurrent(std::shared_ptr<AdNetwork> network) {
    engine::Context::Current().Get<InstalledNetwork>().network = std::move(network);
}

} // namespace sdk
