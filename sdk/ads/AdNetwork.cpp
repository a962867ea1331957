// The process-wide choice of ad network.
#include "sdk/ads/AdNetwork.h"

#include "sdk/ads/HouseAdNetwork.h"

#include <mutex>

namespace sdk {

namespace {

std::mutex g_currentMutex;
std::shared_ptr<AdNetwork> g_current;

} // namespace

std::shared_ptr<AdNetwork> AdNetwork::Current() {
    std::lock_guard lock(g_currentMutex);
    if (!g_current) g_current = std::make_shared<HouseAdNetwork>();
    return g_current;
}

void AdNetwork::SetCurrent(std::shared_ptr<AdNetwork> network) {
    std::lock_guard lock(g_currentMutex);
    g_current = std::move(network);
}

} // namespace sdk
