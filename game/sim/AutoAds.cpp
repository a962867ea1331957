/*
 * Plays the viewer for the scripted ad network: each step compares its counters with the last ones
 * seen and answers a rise by finishing the load or the show.
 */
#include "game/sim/AutoAds.h"

#include "sdk/ads/ScriptedAdNetwork.h"

namespace game::sim {

void AutoAds::Step() {
    auto& rewarded = m_ads.Rewarded();
    const std::size_t loads = rewarded.LoadCount();
    if (loads > m_rewardedLoads && !rewarded.IsLoaded()) rewarded.FinishLoad();
    m_rewardedLoads = loads;
    const int shows = rewarded.ShowCount();
    if (shows > m_rewardedShows) rewarded.WatchToEnd();
    m_rewardedShows = shows;

    const std::size_t count = m_ads.InterstitialCount();
    if (count == 0) return;
    // Counts start over with each new interstitial: had the old one reached 1 load, the new one's
    // first load, also 1, would not exceed it and would never fill.
    if (count != m_interstitial) {
        m_interstitial = count;
        m_interstitialLoads = 0;
        m_interstitialShows = 0;
    }
    auto& last = m_ads.LastInterstitial();
    if (last.IsDestroyed()) return;
    const std::size_t requested = last.LoadCount();
    if (requested > m_interstitialLoads && !last.IsLoaded()) last.FinishLoad();
    m_interstitialLoads = requested;
    const int shown = last.ShowCount();
    if (shown > m_interstitialShows) {
        m_interstitialShows = shown;
        last.Open();
        last.Close(); // the game requests the next one when this one closes
    }
}

} // namespace game::sim
