// A small hand-built scene for the interface tests: the game controller, the real ad
// controller over a scripted ad network, a canvas with the dim layer (ScreenFader and
// its image, hidden) and the popups under it, plus helpers to step frames and drive ads.
#pragma once

#include "engine/input/PointerEventData.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameController.h"
#include "game/core/GameStatics.h"
#include "game/services/AdController.h"
#include "game/ui/ScreenFader.h"
#include "platform/headless/HeadlessPlatform.h"
#include "sdk/ads/ScriptedAdNetwork.h"
#include "sdk/analytics/RecordingAnalytics.h"

#include <memory>
#include <string>

namespace uitest {

inline constexpr float kFrame = 1.0f / 60.0f;
inline constexpr float kDimAlphaInScene = 0.3f;

class UiTestWorld {
public:
    UiTestWorld() {
        game::ResetGameStatics();
        sdk::AdNetwork::SetCurrent(network);
        analytics = &sdk::RecordingAnalytics::InstallNew();
        scene = std::make_unique<engine::Scene>(platform.GetEngine());
        controller = &scene->CreateObject("Game").AddComponent<game::GameController>();
        ads = &scene->CreateObject("Ads").AddComponent<game::AdController>();
        engine::GameObject& canvas = scene->CreateObject("Canvas");
        canvas.AddComponent<engine::Canvas>();
        faderObject = &scene->CreateObject("Fader", &canvas.GetTransform());
        faderObject->AddComponent<engine::RectTransform>().Stretch();
        dim = &faderObject->AddComponent<engine::Image>();
        dim->SetColor(engine::Color(0, 0, 0, kDimAlphaInScene));
        fader = &faderObject->AddComponent<game::ScreenFader>();
        faderObject->SetActive(false);
    }
    UiTestWorld(const UiTestWorld&) = delete;
    ~UiTestWorld() {
        scene.reset();
        game::ResetGameStatics();
        sdk::AdNetwork::SetCurrent(nullptr);
        sdk::Analytics::Install(nullptr);
    }

    // A hidden popup under the dim layer, resting at local y restingY.
    template <class T> T& AddPopup(const std::string& name, float restingY = 120) {
        engine::GameObject& go = scene->CreateObject(name, &faderObject->GetTransform());
        go.AddComponent<engine::RectTransform>().anchoredPosition = {0, restingY};
        T& popup = go.AddComponent<T>();
        go.SetActive(false);
        return popup;
    }
    engine::Button& AddButton(engine::Component& popup, const std::string& name) {
        engine::GameObject& go = scene->CreateObject(name, &popup.GetTransform());
        go.AddComponent<engine::RectTransform>();
        go.AddComponent<engine::Image>();
        return go.AddComponent<engine::Button>();
    }
    engine::Text& AddText(engine::Component& popup, const std::string& name) {
        engine::GameObject& go = scene->CreateObject(name, &popup.GetTransform());
        go.AddComponent<engine::RectTransform>();
        return go.AddComponent<engine::Text>();
    }

    // Loads the scene and runs its first frame.
    void Start() {
        scene->Load();
        Frame();
    }
    void Frame() { platform.Frame(kFrame); }
    void Advance(float seconds) { platform.Advance(seconds, kFrame); }

    // What a player's tap does: a click only reaches an interactable, shown button.
    static void Press(engine::Button& button) { button.OnPointerClick(engine::PointerEventData{}); }

    // Makes an interstitial ready; a shown one is closed first so that a fresh one loads.
    void LoadInterstitial() {
        if (network->InterstitialCount() > 0 && network->LastInterstitial().ShowCount() > 0) {
            network->LastInterstitial().Close();
            Frame();
        }
        network->LastInterstitial().FinishLoad();
        Frame();
    }
    int InterstitialShows() {
        int shows = 0;
        for (size_t i = 0; i < network->InterstitialCount(); ++i)
            shows += network->Interstitial(i).ShowCount();
        return shows;
    }
    void LoadRewardedVideo() {
        network->Rewarded().FinishLoad();
        Frame();
    }

    platform::HeadlessPlatform platform;
    std::shared_ptr<sdk::ScriptedAdNetwork> network = std::make_shared<sdk::ScriptedAdNetwork>();
    sdk::RecordingAnalytics* analytics = nullptr;
    std::unique_ptr<engine::Scene> scene;
    game::GameController* controller = nullptr;
    game::AdController* ads = nullptr;
    engine::GameObject* faderObject = nullptr;
    engine::Image* dim = nullptr;
    game::ScreenFader* fader = nullptr;
};

} // namespace uitest
