/*
 * Covers the screen with an ad card, counts down and reports through a callback how the showing
 * ended. AdOverlayPresenter posts a request to its queue; the queued task calls ShowRewarded or
 * ShowInterstitial on the overlay, Update runs the countdown, and Finish hides the overlay and
 * calls back. m_mode tells which kind is showing, and None makes Update and Finish do nothing.
 */
#include "game/scene/AdOverlay.h"

#include "engine/loop/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/art/Sprites.h"

#include <cmath>
#include <string>

namespace game {

void AdOverlay::Awake() {
    // Closing by hand counts as not completed: a rewarded ad then gives no reward, while for an
    // interstitial this is the normal end.
    if (CloseButton) Subscriptions() += CloseButton->OnClick.Subscribe([this] { Finish(false); });
}

void AdOverlay::ShowRewarded(double seconds, std::function<void()> onCompleted, std::function<void()> onClosedEarly) {
    m_mode = Mode::Rewarded;
    m_remaining = seconds;
    m_onCompleted = std::move(onCompleted);
    m_onClosed = std::move(onClosedEarly);
    if (Title) Title->SetText("Watch to the end for your reward");
    GetGameObject().SetActive(true);
    if (CloseButton) CloseButton->GetGameObject().SetActive(true);
    // Writes the countdown at once, so the text of an earlier showing does not remain. It also
    // takes off the current frame's time, and a duration of zero completes right here.
    Update();
}

void AdOverlay::ShowInterstitial(double closeDelay, std::function<void()> onClosed) {
    m_mode = Mode::Interstitial;
    m_remaining = closeDelay;
    // An interstitial has no completion to report; it ends through the close callback.
    m_onCompleted = nullptr;
    m_onClosed = std::move(onClosed);
    if (Title) Title->SetText("A word from our sponsor");
    GetGameObject().SetActive(true);
    // With a delay the button starts hidden, and Update reveals it when the time is up.
    if (CloseButton) CloseButton->GetGameObject().SetActive(closeDelay <= 0);
    Update();
}

void AdOverlay::Update() {
    if (m_mode == Mode::None) return;
    // Unscaled time keeps the countdown running even when the game's time scale is zero.
    m_remaining -= GetEngine().GetTime().UnscaledDeltaTime();
    // Rounded up, so 4.2 seconds left reads 5 and 0.3 reads 1; zero appears just when the time is
    // up. The clamp keeps the last frame's overshoot from giving a negative number.
    int seconds = static_cast<int>(std::ceil(std::max(0.0, m_remaining)));
    if (m_mode == Mode::Rewarded) {
        if (Countdown) Countdown->SetText("Reward in " + std::to_string(seconds));
        if (m_remaining <= 0) Finish(true);
    } else {
        if (Countdown) Countdown->SetText(m_remaining > 0 ? "Close in " + std::to_string(seconds) : "");
        // The end of the delay does not close an interstitial; it stays until the button is
        // pressed.
        if (m_remaining <= 0 && CloseButton && !CloseButton->GetGameObject().ActiveSelf())
            CloseButton->GetGameObject().SetActive(true);
    }
}

void AdOverlay::Finish(bool completed) {
    // Makes a second call harmless, so one showing runs at most one of its two callbacks.
    if (m_mode == Mode::None) return;
    // The callback is moved out first and run last, when the state is already reset and the
    // overlay hidden. It may therefore start another ad; clearing the members after the call would
    // wipe out what that ad had just stored.
    auto done = completed ? std::move(m_onCompleted) : std::move(m_onClosed);
    m_onCompleted = nullptr;
    m_onClosed = nullptr;
    m_mode = Mode::None;
    GetGameObject().SetActive(false);
    if (done) done();
}

void AdOverlayPresenter::ShowRewarded(double durationSeconds, Callback onCompleted, Callback onClosedEarly) {
    // The task takes its own copy of the overlay reference and looks it up when it runs, not when
    // it is posted. The lambda is mutable so that the stored callbacks can be moved on instead of
    // copied.
    m_queue.Post([overlay = m_overlay, durationSeconds, onCompleted = std::move(onCompleted),
                  onClosedEarly = std::move(onClosedEarly)]() mutable {
        // If the overlay no longer exists, the request is answered as closed early, so the caller
        // still gets a reply but no reward is given.
        if (AdOverlay* o = overlay.Get())
            o->ShowRewarded(durationSeconds, std::move(onCompleted), std::move(onClosedEarly));
        else if (onClosedEarly)
            onClosedEarly();
    });
}

void AdOverlayPresenter::ShowInterstitial(double closeDelaySeconds, Callback onClosed) {
    m_queue.Post([overlay = m_overlay, closeDelaySeconds, onClosed = std::move(onClosed)]() mutable {
        // A missing overlay counts as closed straight away, so whatever waits for the end of the
        // ad can go on.
        if (AdOverlay* o = overlay.Get())
            o->ShowInterstitial(closeDelaySeconds, std::move(onClosed));
        else if (onClosed)
            onClosed();
    });
}

AdOverlay& BuildAdOverlay(engine::Scene& s, engine::Transform& canvas) {
    using engine::Color;
    // Creates a named object with a placed rectangle; callers add the image, text or button to
    // what it returns.
    auto ui = [&](std::string name, engine::Transform* parent, engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size)
        -> engine::GameObject& {
        engine::GameObject& go = s.CreateObject(std::move(name), parent);
        go.AddComponent<engine::RectTransform>().Place(anchor, pos, size);
        return go;
    };
    engine::GameObject& root = s.CreateObject("AdOverlay", &canvas);
    root.AddComponent<engine::RectTransform>().Stretch();
    root.AddComponent<engine::Image>().SetColor(Color(0.05f, 0.05f, 0.1f, 0.94f));
    auto& overlay = root.AddComponent<AdOverlay>();
    engine::GameObject& card = ui("AdCard", &root.GetTransform(), {0.5f, 0.5f}, {0, 80}, {860, 900});
    card.AddComponent<engine::Image>().SetPicture(art::PanelPicture);
    engine::GameObject& badge = ui("AdBadge", &card.GetTransform(), {0, 1}, {90, -60}, {120, 70});
    auto& badgeImage = badge.AddComponent<engine::Image>();
    badgeImage.SetColor(Color::Hex(0xffca28));
    badgeImage.SetCornerRadius(16);
    auto& badgeText = ui("AdBadgeText", &badge.GetTransform(), {0.5f, 0.5f}, {0, 0}, {120, 70}).AddComponent<engine::Text>();
    badgeText.SetText("AD");
    badgeText.SetFontSize(44);
    badgeText.SetColor(Color::Hex(0x4e342e));
    auto& headline = ui("AdHeadline", &card.GetTransform(), {0.5f, 1}, {0, -70}, {600, 100}).AddComponent<engine::Text>();
    headline.SetText("EGG TOWER");
    headline.SetFontSize(64);
    headline.SetColor(Color::Hex(0x4e342e));
    engine::GameObject& egg = ui("AdEgg", &card.GetTransform(), {0.5f, 0.5f}, {0, 30}, {260, 330});
    egg.AddComponent<engine::Image>().SetPicture(art::SuperEggPicture);
    // Gets no text here, since the two Show methods set a different title for each kind of ad.
    auto& title = ui("AdTitle", &card.GetTransform(), {0.5f, 0}, {0, 210}, {800, 90}).AddComponent<engine::Text>();
    title.SetFontSize(46);
    title.SetColor(Color::Hex(0x4e342e));
    auto& countdown = ui("AdCountdown", &card.GetTransform(), {0.5f, 0}, {0, 100}, {800, 100}).AddComponent<engine::Text>();
    countdown.SetFontSize(60);
    countdown.SetColor(Color::Hex(0x8e24aa));
    // A child of the root instead of the card, so it is anchored to the corner of the whole
    // overlay.
    engine::GameObject& close = ui("AdCloseButton", &root.GetTransform(), {1, 1}, {-90, -90}, {120, 120});
    auto& closeImage = close.AddComponent<engine::Image>();
    closeImage.SetColor(Color(1, 1, 1, 0.9f));
    closeImage.SetCornerRadius(60);
    auto& closeButton = close.AddComponent<engine::Button>();
    closeButton.targetGraphic = &closeImage;
    auto& x = ui("AdCloseLabel", &close.GetTransform(), {0.5f, 0.5f}, {0, 0}, {120, 120}).AddComponent<engine::Text>();
    x.SetText("X");
    x.SetFontSize(64);
    x.SetColor(Color::Hex(0x212121));
    overlay.Title = &title;
    overlay.Countdown = &countdown;
    overlay.CloseButton = &closeButton;
    // Hidden until a Show method activates it. The references above are set first, so the overlay
    // is complete when it is returned.
    root.SetActive(false);
    return overlay;
}

} // namespace game
