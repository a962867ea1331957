// The ad network of a long unattended run, serving as a network with full fill would:
// every ad the game requests fills on the next frame, every rewarded video it shows is
// watched to the end, every interstitial it shows opens and is closed by the player.
// Reads the network's counters each frame, never its records, so a frame costs the same
// after a day of play as after a minute.
#pragma once
// Private to game/sim: only its own files include this header.

#include <cstddef>

namespace sdk {
class ScriptedAdNetwork;
}

namespace game::sim {

class AutoAds {
public:
    explicit AutoAds(sdk::ScriptedAdNetwork& ads) : m_ads(ads) {}
    void Step();

private:
    sdk::ScriptedAdNetwork& m_ads;
    std::size_t m_rewardedLoads = 0;
    int m_rewardedShows = 0;
    // The interstitial being served (the game makes a new one after each close).
    std::size_t m_interstitial = 0;
    std::size_t m_interstitialLoads = 0;
    int m_interstitialShows = 0;
};

} // namespace game::sim
