/*
 * Runs the timed income boost and its button. A click shows a rewarded video, whose callback fills
 * BoostTimeLeft; Update then counts it down, while sales code can ask IsDoubleIncome(). The button
 * is shown while a video is available or a boost runs, so both the ad controller's events and the
 * countdown switch it.
 */
#include "game/services/Ad2XIncome.h"

#include "engine/loop/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/services/AdController.h"
#include "sdk/analytics/Analytics.h"

#include <cmath>
#include <cstdio>

namespace game {

bool Ad2XIncome::IsDoubleIncome() {
    Ad2XIncome* boost = engine::Context::Current().FindCached<Ad2XIncome>();
    return boost && boost->BoostTimeLeft > 0;
}

void Ad2XIncome::ResetStatics() { engine::Context::Current().Reset<engine::CachedObject<Ad2XIncome>>(); }

std::string Ad2XIncome::CaptionFor(double secondsLeft) {
    if (secondsLeft <= 0) return "BOOST!";
    // Rounded to whole milliseconds first, then cut to seconds: 299.5 gives 299500 ms, 299 s and
    // "04:59", while 59.9999 gives 60000 ms and "01:00".
    long long ms = std::llround(secondsLeft * 1000.0);
    long long totalSeconds = ms / 1000;
    int minutes = static_cast<int>((totalSeconds / 60) % 60);
    int seconds = static_cast<int>(totalSeconds % 60);
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", minutes, seconds);
    return buffer;
}

bool Ad2XIncome::ButtonShown() const { return Button && Button->GetGameObject().ActiveSelf(); }

void Ad2XIncome::SetButtonShown(bool shown) {
    if (Button) Button->GetGameObject().SetActive(shown);
}

void Ad2XIncome::Awake() {
    Subscriptions() += AdController::OnVideoRewardOpened().Subscribe([this] { OnVideoRewardOpened(); });
    if (Button) Subscriptions() += Button->OnClick.Subscribe([this] { OnButtonClick(); });
    AdController* ads = AdController::Instance();
    SetButtonShown(ads && ads->IsRewardedVideoLoaded());
    UpdateButtonText();
    Subscriptions() += AdController::RewardVideoAvailable().Subscribe([this](bool available) {
        if (available) {
            if (!ButtonShown()) SetButtonShown(true);
        } else if (BoostTimeLeft <= 0 && ButtonShown()) {
            SetButtonShown(false);
        }
    });
}

void Ad2XIncome::OnButtonClick() {
    AdController* ads = AdController::Instance();
    if (ads && ads->IsRewardedVideoLoaded())
        ads->ShowRewardBasedVideo([self = engine::Ref<Ad2XIncome>(this)] {
            if (self) self->OnVideoRewarded();
        });
}

void Ad2XIncome::OnVideoRewarded() {
    sdk::Analytics::Current().DesignEvent("Ad2XIncome");
    // Set, not added: a reward gives the full time from now, whatever was left.
    BoostTimeLeft = kBoostSeconds;
}

void Ad2XIncome::OnVideoRewardOpened() {
    // During a boost the button stays, since it carries the countdown.
    if (BoostTimeLeft <= 0) SetButtonShown(false);
}

void Ad2XIncome::UpdateButtonText() {
    // The start value of m_captionSecond matches neither -1 nor a real second, so the first call
    // with a Text always writes the caption.
    const long long second = BoostTimeLeft <= 0 ? -1 : std::llround(BoostTimeLeft * 1000.0) / 1000; // as CaptionFor
    if (!Text || second == m_captionSecond) return;
    Text->SetText(CaptionFor(BoostTimeLeft));
    m_captionSecond = second;
}

void Ad2XIncome::Update() {
    if (BoostTimeLeft <= 0) return;
    if (Button) Button->SetInteractable(false);
    UpdateButtonText();
    if (!ButtonShown()) SetButtonShown(true);
    // Unscaled time, so the game's time scale neither slows nor stops the boost.
    BoostTimeLeft -= GetEngine().GetTime().UnscaledDeltaTime();
    // The end has to be handled in this same frame, because the next Update returns at its first
    // line. The caption goes back to idle, the button can be clicked again, and it is hidden if no
    // video is ready.
    if (BoostTimeLeft <= 0) {
        UpdateButtonText();
        if (Button) Button->SetInteractable(true);
        AdController* ads = AdController::Instance();
        if (!(ads && ads->IsRewardedVideoLoaded()) && ButtonShown()) SetButtonShown(false);
    }
}

} // namespace game
