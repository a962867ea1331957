// One failure policy: a component that misses something in the scene logs it once and
// disables itself; nothing dereferences what is not there, nothing invents a value, and
// nothing falls back silently.
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameController.h"
#include "game/core/GameStatics.h"
#include "game/core/Prefs.h"
#include "game/selling/PlayerLevel.h"
#include "game/ui/LevelUpPopup.h"
#include "game/ui/OfflineIncomePopup.h"
#include "game/ui/SuperHoneyPopup.h"
#include "game/ui/UpgradeFloorPopup.h"
#include "game/ui/UpgradePipePopup.h"
#include "platform/headless/HeadlessPlatform.h"
#include "sdk/analytics/RecordingAnalytics.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A scene with a canvas and one popup, and only the scene objects a case asks for.
struct BareScene {
    // Game-wide state left by an earlier test is cleared before anything is created, and the
    // analytics recorder is installed before the first component exists. Without a controller the
    // pointer stays null.
    explicit BareScene(bool withController) {
        game::ResetGameStatics();
        analytics = &sdk::RecordingAnalytics::InstallNew();
        scene = std::make_unique<engine::Scene>(platform.GetEngine());
        if (withController) controller = &scene->CreateObject("Game").AddComponent<game::GameController>();
        canvas = &scene->CreateObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }
    // The scene goes first, so its components are destroyed while the game's statics and the
    // installed analytics are still in place.
    ~BareScene() {
        scene.reset();
        game::ResetGameStatics();
        sdk::Analytics::Install(nullptr);
    }
    // The popup is left inactive, so it can become visible only through Open. The scene owns the
    // object; the returned reference must not outlive it.
    template <class T> T& Popup() {
        engine::GameObject& go = scene->CreateObject("Popup", &canvas->GetTransform());
        go.AddComponent<engine::RectTransform>();
        T& popup = go.AddComponent<T>();
        go.SetActive(false);
        return popup;
    }

    // Declared before the scene because the scene is built on this platform's engine and has to be
    // destroyed before it.
    platform::HeadlessPlatform platform;
    sdk::RecordingAnalytics* analytics = nullptr;
    std::unique_ptr<engine::Scene> scene;
    game::GameController* controller = nullptr;
    engine::GameObject* canvas = nullptr;
};

TEST(FailurePolicy, APopupMissingWhatItNeedsLogsOnceDisablesItselfAndNeverOpens) {
    struct Case {
        const char* name;
        bool withController;
        // A function, because the popup's type differs from row to row and the popup can be made
        // only after the row's world exists.
        std::function<game::UIPopup&(BareScene&)> add;
        const char* line;
    };
    // The second row has a controller but no player level, so it gets past the first lookup and
    // must stop at the next one with a different message.
    const Case cases[] = {
        {"level-up without a controller", false, [](BareScene& s) -> game::UIPopup& { return s.Popup<game::LevelUpPopup>(); },
         "LevelUpPopup: no GameController in the scene; the popup is disabled"},
        {"level-up without a player level", true,
         [](BareScene& s) -> game::UIPopup& { return s.Popup<game::LevelUpPopup>(); },
         "LevelUpPopup: no PlayerLevel in the scene; the popup is disabled"},
        {"offline income", false, [](BareScene& s) -> game::UIPopup& { return s.Popup<game::OfflineIncomePopup>(); },
         "OfflineIncomePopup: no GameController in the scene; the popup is disabled"},
        {"prestige", false, [](BareScene& s) -> game::UIPopup& { return s.Popup<game::SuperHoneyPopup>(); },
         "SuperHoneyPopup: no GameController in the scene; the popup is disabled"},
        {"floor upgrade", false, [](BareScene& s) -> game::UIPopup& { return s.Popup<game::UpgradeFloorPopup>(); },
         "UpgradeFloorPopup: no GameController in the scene; the popup is disabled"},
        {"depot upgrade", false, [](BareScene& s) -> game::UIPopup& { return s.Popup<game::UpgradePipePopup>(); },
         "UpgradePipePopup: no GameController in the scene; the popup is disabled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BareScene world(c.withController);
        game::UIPopup& popup = c.add(world);
        world.scene->Load();
        // The capture begins after loading, so the lines counted below come from the attempts to
        // open.
        engine::LogCapture log;
        popup.Open();
        world.platform.Frame();
        // A second attempt, with a frame of its own, would show a popup that logs again or opens
        // once it is disabled.
        popup.Open();
        world.platform.Frame();
        EXPECT_FALSE(popup.GetGameObject().ActiveSelf()) << "it never opens";
        EXPECT_EQ(game::UIPopup::CurrentOpen(), nullptr);
        EXPECT_FALSE(popup.Enabled());
        EXPECT_EQ(log.Count(c.line), 1);
        // Together with the count above this proves that the expected line is the whole output,
        // with no second message from another lookup.
        EXPECT_EQ(log.Lines().size(), 1u);
    }
}

TEST(FailurePolicy, TheStoreInMemoryThatStandsInForAMissingOneIsNamedOnce) {
    engine::Engine engine; // no store installed
    // The capture has to exist before the first use of the preferences, which is when the message
    // is logged.
    engine::LogCapture log;
    game::Prefs().SetInt("x", 1);
    // Reading the value back through a second call shows that both calls reach the same store, and
    // the single line below that the second call logs nothing.
    EXPECT_EQ(game::Prefs().GetInt("x", 0), 1);
    EXPECT_EQ(log.Count("Preferences: no store is installed; values are kept in memory and lost at exit"), 1);
}

} // namespace
