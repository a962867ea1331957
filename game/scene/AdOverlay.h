// The house ads' full-screen overlay: a rewarded video counts down and grants its
// reward only when the countdown completes (the close control ends it early, with no
// reward); an interstitial can be closed after a short delay. It sits on its own
// canvas above every popup and takes all pointer input while it shows.
// AdOverlayPresenter is what the house network calls (from its own thread): it posts
// each show to the main thread.
#pragma once

#include "engine/loop/MainThreadQueue.h"
#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "sdk/ads/AdPresenter.h"

#include <functional>
#include <memory>

namespace game {

class AdOverlay : public engine::Behaviour<AdOverlay> {
public:
    engine::Ref<engine::Text> Title;
    engine::Ref<engine::Text> Countdown;
    engine::Ref<engine::Button> CloseButton;

    void ShowRewarded(double seconds, std::function<void()> onCompleted, std::function<void()> onClosedEarly);
    void ShowInterstitial(double closeDelay, std::function<void()> onClosed);
    bool Showing() const { return m_mode != Mode::None; }

    void Remap(const engine::CloneMap& map) override { map(Title, Countdown, CloseButton); }
    void Awake() override;
    void Update() override;

private:
    enum class Mode { None, Rewarded, Interstitial };
    void Finish(bool completed);
    Mode m_mode = Mode::None;
    double m_remaining = 0;
    std::function<void()> m_onCompleted, m_onClosed;
};

class AdOverlayPresenter final : public sdk::AdPresenter {
public:
    AdOverlayPresenter(engine::MainThreadQueue& queue, AdOverlay& overlay) : m_queue(queue), m_overlay(&overlay) {}
    void ShowRewarded(double durationSeconds, Callback onCompleted, Callback onClosedEarly) override;
    void ShowInterstitial(double closeDelaySeconds, Callback onClosed) override;

private:
    engine::MainThreadQueue& m_queue;
    engine::Ref<AdOverlay> m_overlay; // read on the main thread only
};

// Builds the overlay (hidden) under the given canvas.
AdOverlay& BuildAdOverlay(engine::Scene& scene, engine::Transform& canvas);

} // namespace game
