#include "game/ui/UIPopup.h"

#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/scene/Context.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/RectTransform.h"
#include "game/services/AdController.h"
#include "game/ui/ScreenFader.h"

#include <memory>
#include <string>

namespace game {

namespace {
struct OpenPopup {
    engine::Ref<UIPopup> popup;
};
engine::Ref<UIPopup>& CurrentlyOpen() { return engine::Context::Current().Get<OpenPopup>().popup; }

constexpr float kSlideStartY = -900.0f;
constexpr float kSlideDuration = 0.4f;
constexpr int32_t kClosesBeforeInterstitial = 10;
} // namespace

UIPopup* UIPopup::CurrentOpen() { return CurrentlyOpen().Get(); }

void UIPopup::ResetStatics() { engine::Context::Current().Reset<OpenPopup>(); }

ScreenFader* UIPopup::Fader() const {
    engine::Transform* parent = GetTransform().Parent();
    return parent ? parent->GetGameObject().GetComponent<ScreenFader>() : nullptr;
}

bool UIPopup::Ready() {
    if (!m_needsResolved) {
        m_needsResolved = true;
        m_hasNeeds = ResolveNeeds();
        if (!m_hasNeeds) SetEnabled(false);
    }
    return m_hasNeeds && Enabled();
}

bool UIPopup::Missing(std::string_view popup, std::string_view what) const {
    engine::Log::Error(std::string(popup) + ": no " + std::string(what) + " in the scene; the popup is disabled");
    return false;
}

void UIPopup::Open() {
    if (!Ready()) return;
    // Also when this popup is the open one: it is closed (and counted) and opened again.
    if (UIPopup* open = CurrentlyOpen().Get()) open->Close();
    CurrentlyOpen() = this;
    if (ScreenFader* fader = Fader()) fader->Show();
    SlideIn();
    OnOpen();
    GetGameObject().SetActive(true);
}

void UIPopup::SlideIn() {
    auto* rect = GetComponent<engine::RectTransform>();
    if (!rect) return;
    engine::Ref<engine::RectTransform> target(rect);
    // The resting place is the y the popup has now, which is mid-glide when it is reopened
    // while an earlier slide-in still runs.
    float restingY = rect->anchoredPosition.y;
    auto tween =
        std::make_unique<engine::FloatTween>([target] { return target ? target->anchoredPosition.y : 0.0f; },
                                             [target](float y) {
                                                 if (target) target->anchoredPosition.y = y;
                                             },
                                             restingY, kSlideDuration);
    tween->From(kSlideStartY);
    tween->SetEase(engine::Ease::OutQuad).SetLink(GetGameObject());
    GetEngine().Tweens().Play(std::move(tween));
}

void UIPopup::Close() {
    if (ScreenFader* fader = Fader()) fader->Hide();
    OnClose();
    GetGameObject().SetActive(false);
    CurrentlyOpen().Reset();
    m_popupClosesCount += 1;
    if (m_popupClosesCount > kClosesBeforeInterstitial) {
        // Without a loaded interstitial the count stays above the limit, so the ad follows
        // the first later close at which one is loaded.
        AdController* ads = AdController::Instance();
        if (ads && ads->InterstitialLoaded()) {
            m_popupClosesCount = 0;
            ads->ShowInterstitial();
        }
    }
}

} // namespace game
