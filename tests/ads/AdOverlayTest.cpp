// The house network's ads on screen: the overlay the game shows them in.
#include "engine/input/EventSystem.h"
#include "engine/scene/GameObject.h"
#include "game/core/GameController.h"
#include "game/scene/AdOverlay.h"
#include "game/scene/GameSession.h"
#include "game/services/AdController.h"
#include "platform/headless/HeadlessPlatform.h"
#include "sdk/ads/HouseAdNetwork.h"
#include "sdk/ads/ManualAdClock.h"
#include "sdk/backend/ScriptedBackend.h"

#include <gtest/gtest.h>

namespace {

// Plays a rewarded video from the house network through a headless game and checks its overlay:
// when the reward is paid, what closing early does, and what a pointer hits. SetUp leaves the ads
// filled, ShowVideo puts one on screen, and each test then moves platform time and settles before
// reading the overlay or the reward count.
struct HouseAdGame : ::testing::Test {
    platform::HeadlessPlatform platform;
    sdk::ScriptedBackend backend{platform.GetEngine().Queue()};
    std::shared_ptr<sdk::ManualAdClock> clock = std::make_shared<sdk::ManualAdClock>();
    std::shared_ptr<sdk::HouseAdNetwork> ads;
    std::unique_ptr<game::GameSession> session;
    int rewards = 0;

    void SetUp() override {
        sdk::HouseAdOptions options;
        options.RewardedFill.DelaySeconds = 1;
        options.InterstitialFill.DelaySeconds = 1;
        options.RewardedDurationSeconds = 3;
        options.InterstitialCloseDelaySeconds = 2;
        ads = std::make_shared<sdk::HouseAdNetwork>(options, clock);
        session = std::make_unique<game::GameSession>(platform.GetEngine(), game::GameSession::Options{ads, &backend});
        Settle();
        // 1.5 s passes the 1 s fill delay set for both kinds of ad.
        clock->Advance(1.5); // the ads fill
        Settle();
    }
    // The session was given the engine, the ads and a raw pointer to the backend, so it goes while
    // they still exist.
    void TearDown() override { session.reset(); }
    // Lets the network's thread finish what is due, then runs a few frames.
    void Settle(int frames = 3) {
        for (int i = 0; i < frames; ++i) {
            // Waiting before every frame lets that frame see the finished network work; what it
            // starts itself is waited for in the next round.
            ads->WaitUntilIdle();
            platform.Frame();
        }
    }
    game::AdOverlay& Overlay() {
        // The lookup must also find a hidden overlay: tests dereference the result after the video
        // has closed.
        return *session->Objects().adOverlayCanvas->GetComponentInChildren<game::AdOverlay>(true);
    }
    void ShowVideo() {
        auto* controller = game::AdController::Instance();
        ASSERT_TRUE(controller->IsRewardedVideoLoaded());
        controller->ShowRewardBasedVideo([this] { ++rewards; });
        Settle();
        ASSERT_TRUE(Overlay().GetGameObject().ActiveInHierarchy());
    }
};

TEST_F(HouseAdGame, ARewardedVideoPaysOnlyWhenItsCountdownCompletes) {
    ShowVideo();
    platform.Advance(2.5f);
    Settle();
    EXPECT_EQ(rewards, 0) << "still counting down";
    EXPECT_TRUE(Overlay().Showing());
    // 2.5 s + 1 s = 3.5 s, past the 3 s duration.
    platform.Advance(1.0f);
    Settle(6);
    EXPECT_FALSE(Overlay().GetGameObject().ActiveInHierarchy());
    EXPECT_EQ(rewards, 1);
}

TEST_F(HouseAdGame, ClosingTheVideoEarlyGrantsNothing) {
    ShowVideo();
    platform.Advance(1.0f);
    Overlay().CloseButton->Click();
    Settle(6);
    // With the first second this makes 6 s, twice the duration, so a countdown still running after
    // the close would have paid by now.
    platform.Advance(5.0f);
    Settle();
    EXPECT_FALSE(Overlay().Showing());
    EXPECT_EQ(rewards, 0);
}

TEST_F(HouseAdGame, TheOverlayTakesEveryPointerWhileItShows) {
    ShowVideo();
    auto& app = platform.GetEngine().App();
    engine::Vec2 middle{app.screenWidth / 2.0f, app.screenHeight / 2.0f};
    bool worldHit;
    engine::Vec3 point;
    engine::GameObject* hit =
        platform.GetEngine().Events().RaycastAll(session->GetScene(), middle, worldHit, point);
    ASSERT_TRUE(hit);
    // Any object below the overlay will do, as long as nothing of the game behind it is hit.
    EXPECT_TRUE(hit->GetTransform().IsChildOf(Overlay().GetTransform()));
}

} // namespace
