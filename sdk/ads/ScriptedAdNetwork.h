// An ad network for tests and headless runs: nothing happens by itself. The script
// raises each event by hand, and every call the game makes is recorded. Events can
// be raised on the network's own thread to exercise the game's hand-over.
#pragma once

#include "sdk/ads/AdNetwork.h"
#include "sdk/ads/RecentHistory.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sdk {

class ScriptedAdNetwork final : public AdNetwork {
public:
    // How much of each growing record is kept: a run of days makes thousands of requests.
    static constexpr std::size_t kRecentLoads = 256;
    static constexpr std::size_t kRecentCalls = 4096;

    // The script side of one banner or interstitial the game created. It stays
    // valid for the network's lifetime, also after the game destroyed the ad; the
    // events of a destroyed ad are not raised.
    class ScriptedAd {
    public:
        ScriptedAd(const ScriptedAd&) = delete;
        ScriptedAd& operator=(const ScriptedAd&) = delete;

        void FinishLoad();
        void FailLoad(const std::string& message);
        void Open();
        void Close();
        void LeaveApplication();

        AdFormat Format() const { return m_format; }
        const std::string& AdUnitId() const { return m_adUnitId; }
        BannerSize Size() const { return m_size; }             // banners
        BannerPosition Position() const { return m_position; } // banners
        // The newest load requests (up to kRecentLoads), oldest first.
        std::vector<AdRequest> Loads() const;
        std::size_t LoadCount() const; // every load request, also those no longer in Loads()
        int ShowCount() const;
        int HideCount() const; // banners
        bool IsLoaded() const;
        bool IsDestroyed() const;
        // Handlers attached to the ad's five events now; 0 once destroyed.
        std::size_t HandlerCount() const;
        // Handlers that were still attached when the game destroyed the ad.
        std::size_t HandlerCountAtDestroy() const;
        // What WidthInPixels/HeightInPixels report (banners).
        void SetPixelSize(float width, float height);

    private:
        friend class ScriptedAdNetwork;
        struct Events {
            AdEvent<>* Loaded;
            AdEvent<std::string>* FailedToLoad;
            AdEvent<>* Opening;
            AdEvent<>* Closed;
            AdEvent<>* LeavingApplication;
        };

        ScriptedAd(ScriptedAdNetwork& network, AdFormat format, std::string name, std::string adUnitId,
                   BannerSize size, BannerPosition position);
        void Raise(const std::function<void(const Events&)>& raise, std::optional<bool> loaded);
        void Attach(const Events& events);
        void Detach(); // the game destroyed the ad
        std::size_t HandlerCountLocked() const;

        ScriptedAdNetwork& m_network;
        const AdFormat m_format;
        const std::string m_name;
        const std::string m_adUnitId;
        const BannerSize m_size;
        const BannerPosition m_position;

        // Guarded by the network's mutex.
        RecentHistory<AdRequest> m_loads{kRecentLoads};
        int m_shows = 0;
        int m_hides = 0;
        bool m_loaded = false;
        bool m_destroyed = false;
        std::size_t m_handlersAtDestroy = 0;
        float m_width;
        float m_height;
        std::optional<Events> m_events;

        // Held while an event is raised, so that the game cannot free the ad meanwhile.
        std::mutex m_raiseMutex;
        std::atomic<std::thread::id> m_raisingThread{};
    };

    // The one rewarded video: the game's side plus the script's.
    class ScriptedRewarded final : public RewardedVideo {
    public:
        struct LoadCall {
            AdRequest Request;
            std::string AdUnitId;
        };

        explicit ScriptedRewarded(ScriptedAdNetwork& network) : m_network(network) {}

        // Game side.
        void Load(const AdRequest& request, const std::string& adUnitId) override;
        bool IsLoaded() const override;
        void Show() override; // records the show; the video is used up

        // Script side.
        void FinishLoad();
        void FailLoad(const std::string& message);
        void Open();
        void Start();
        void GrantReward(sdk::Reward reward = {"Reward", 1.0});
        void Close();
        void LeaveApplication();
        // Open, Start, GrantReward, Close.
        void WatchToEnd(sdk::Reward reward = {"Reward", 1.0});
        // Open, Start, Close.
        void CloseEarly();

        // The newest load calls (up to kRecentLoads), oldest first.
        std::vector<LoadCall> Loads() const;
        std::size_t LoadCount() const; // every load call, also those no longer in Loads()
        int ShowCount() const;
        // Handlers attached to the seven events now.
        std::size_t HandlerCount() const;

    private:
        void Raise(const std::function<void()>& raise);

        ScriptedAdNetwork& m_network;
        RecentHistory<LoadCall> m_loads{kRecentLoads}; // guarded by the network's mutex
        int m_shows = 0;
        std::atomic<bool> m_loaded{false};
    };

    ScriptedAdNetwork();
    ~ScriptedAdNetwork() override;
    ScriptedAdNetwork(const ScriptedAdNetwork&) = delete;
    ScriptedAdNetwork& operator=(const ScriptedAdNetwork&) = delete;

    void Initialize(const std::string& appId) override;
    std::unique_ptr<BannerView> CreateBanner(const std::string& adUnitId, BannerSize size,
                                             BannerPosition position) override;
    std::unique_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
    RewardedVideo& RewardBasedVideo() override;

    ScriptedRewarded& Rewarded() { return *m_rewarded; }
    // Banners and interstitials in the order the game created them.
    std::size_t BannerCount() const;
    ScriptedAd& Banner(std::size_t index);
    ScriptedAd& LastBanner();
    std::size_t InterstitialCount() const;
    ScriptedAd& Interstitial(std::size_t index);
    ScriptedAd& LastInterstitial();

    std::vector<std::string> InitializedAppIds() const;
    // The calls the game made, in order, e.g. "Initialize app-1",
    // "Interstitial[0].Load dev-a,dev-b", "RewardedVideo.Show": the newest kRecentCalls.
    std::vector<std::string> Calls() const;
    // Shows of all interstitials together.
    int InterstitialShowCount() const;
    void ClearCalls();

    // When on, each scripted event is raised on the network's own thread; the
    // script call returns once the handlers have run there.
    void SetRaiseOnNetworkThread(bool enabled);
    // The thread events are raised on while that is on; otherwise no thread.
    std::thread::id NetworkThreadId() const;

private:
    class BannerProxy;
    class InterstitialProxy;
    class RaiseThread;

    ScriptedAd& Add(std::vector<std::unique_ptr<ScriptedAd>>& ads, AdFormat format,
                    const std::string& adUnitId, BannerSize size, BannerPosition position, std::string call);
    void RecordLocked(std::string call);
    // Runs a scripted raise on the network thread or, when that is off, right here.
    void RunRaise(const std::function<void()>& raise);

    mutable std::mutex m_mutex;
    RecentHistory<std::string> m_calls{kRecentCalls};
    int m_interstitialShows = 0;
    std::vector<std::string> m_appIds;
    std::vector<std::unique_ptr<ScriptedAd>> m_banners;
    std::vector<std::unique_ptr<ScriptedAd>> m_interstitials;
    std::unique_ptr<ScriptedRewarded> m_rewarded;
    std::shared_ptr<RaiseThread> m_raiseThread; // guarded by m_mutex
};

} // namespace sdk
