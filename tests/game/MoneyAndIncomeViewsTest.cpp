// The balance label, the floating sale labels with their pool and the gold label of
// the boost, and the rise-and-fade animation of a floating label.
#include "ProductionWorld.h"
#include "engine/ui/RectTransform.h"
#include "game/services/Ad2XIncome.h"
#include "game/ui/IncomeView.h"
#include "game/ui/MoneyView.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using prodtest::kFrame;
using prodtest::World;

// The label shares its object with the view. Two different balances, 1234567 and 1234999, both
// read $1.23M, so a new balance does not have to mean a new text.
TEST(MoneyViewTest, ShowsTheShortBalanceAndKeepsAnUnchangedText) {
    World world;
    engine::GameObject& go = world.Object("Money");
    engine::Text& text = go.AddComponent<engine::Text>();
    go.AddComponent<game::MoneyView>();
    world.Start();
    EXPECT_EQ(text.GetText(), "$0");
    // 999999 is still written in full with separators, and larger amounts are shortened to at most
    // two decimals. The last case drops back to 12 to show that the label also follows a falling
    // balance.
    const struct {
        double balance;
        const char* text;
    } cases[] = {
        {999999, "$999,999"}, {1234567, "$1.23M"}, {1234999, "$1.23M"}, {2.5e9, "$2.5B"}, {12, "$12"}};
    for (const auto& c : cases) {
        // No frame passes before the check, so the label has to be updated within this call.
        world.controller->SetMoneyAmount(c.balance);
        EXPECT_EQ(text.GetText(), c.text) << c.balance;
    }
}

// Sells eggs through the controller and looks at the labels the view puts into its pool. The depot
// supplies the price, and the label template has to be set before the world starts.
class IncomeViewTest : public ::testing::Test {
protected:
    IncomeViewTest() {
        world.AddDepot();
        engine::GameObject& go = world.Object("IncomeView", nullptr, {5, 0, 5});
        view = &go.AddComponent<game::IncomeView>();
        view->CrateIncomeTextTemplate = world.AddLabelTemplate("CrateIncomeText");
    }
    // Starts the world and brings the price to 4, so a sale of n eggs earns 4n. Anything that must
    // exist at the start has to be added before this call. It returns void because ASSERT_EQ needs
    // that, and a failure there leaves only this helper.
    void StartAtFourAnEgg() {
        world.Start();
        world.controller->SuperEggs.SetValue(100);
        ASSERT_EQ(world.depot->GetPricePerOneEgg(), 4);
    }
    // Pooled labels stay in the list after they are hidden, so whether one is in use shows in its
    // active flag and not in the pool size.
    static bool Shown(const engine::Ref<engine::TextMesh>& label) {
        return label->GetGameObject().ActiveSelf();
    }
    // Compares red, green and blue only. Alpha is left out because the fade animation changes it.
    static void ExpectColour(const engine::TextMesh& label, engine::Color c) {
        EXPECT_EQ(label.GetColor().r, c.r);
        EXPECT_EQ(label.GetColor().g, c.g);
        EXPECT_EQ(label.GetColor().b, c.b);
    }

    World world;
    game::IncomeView* view = nullptr;
};

TEST_F(IncomeViewTest, ASaleShowsOneWhiteLabelWithItsMoney) {
    StartAtFourAnEgg();
    world.controller->SellEggs(10);
    ASSERT_EQ(view->Pool().size(), 1u);
    const engine::TextMesh& label = *view->Pool()[0];
    EXPECT_EQ(label.Text(), "+$40");
    ExpectColour(label, game::IncomeView::kWhite);
    EXPECT_TRUE(label.GetTransform().IsChildOf(view->GetTransform()));
    // The label may be placed anywhere within one unit of the view, towards negative x and
    // positive z, so ranges are checked. The offset is local, so the view's own position at (5, 0,
    // 5) plays no part.
    const engine::Vec3 local = label.GetTransform().LocalPosition();
    EXPECT_GE(local.x, -1);
    EXPECT_LE(local.x, 0);
    EXPECT_EQ(local.y, 0);
    EXPECT_GE(local.z, 0);
    EXPECT_LE(local.z, 1);
}

// The first label appears at 0 s and the second at 0.3 s. A label lasts about 0.95 s, so the times
// below are chosen to catch one hidden while the other is still up.
TEST_F(IncomeViewTest, LabelsArePooledAndReusedOnceHidden) {
    StartAtFourAnEgg();
    world.controller->SellEggs(1);
    world.Advance(0.3f);
    world.controller->SellEggs(2); // the first label is still rising
    ASSERT_EQ(view->Pool().size(), 2u);
    EXPECT_EQ(view->Pool()[1]->Text(), "+$8");
    // Now at 1.0 s: the first label is past its end, the second is only 0.7 s old.
    world.Advance(0.7f);
    EXPECT_FALSE(Shown(view->Pool()[0]));
    EXPECT_TRUE(Shown(view->Pool()[1]));
    world.controller->SellEggs(3);
    EXPECT_EQ(view->Pool().size(), 2u) << "the hidden label is reused";
    EXPECT_TRUE(Shown(view->Pool()[0]));
    EXPECT_EQ(view->Pool()[0]->Text(), "+$12");
}

TEST_F(IncomeViewTest, TheBoostAddsASecondGoldLabelWithTheSameAmount) {
    // Added before StartAtFourAnEgg(), which starts the world.
    game::Ad2XIncome& boost = world.Object("Boost").AddComponent<game::Ad2XIncome>();
    StartAtFourAnEgg();
    boost.BoostTimeLeft = 100;
    ASSERT_TRUE(game::Ad2XIncome::IsDoubleIncome());
    world.controller->SellEggs(10);
    // Ten eggs at 4 make 40, and the boost doubles that to 80. The view shows it as two labels of
    // 40, not as one of 80.
    EXPECT_EQ(world.controller->MoneyAmount(), 80);
    ASSERT_EQ(view->Pool().size(), 2u);
    EXPECT_EQ(view->Pool()[0]->Text(), "+$40");
    EXPECT_EQ(view->Pool()[1]->Text(), "+$40");
    ExpectColour(*view->Pool()[0], game::IncomeView::kWhite);
    ExpectColour(*view->Pool()[1], {1, 212.0f / 255.0f, 0, 1});
    EXPECT_FLOAT_EQ(view->Pool()[1]->GetColor().g, 0.8313726f);
}

// --- IncomeTextAnimation ------------------------------------------------------------

class IncomeTextAnimationTest : public ::testing::Test {
protected:
    // Makes a copy of the template once the world runs. No frame passes before it returns, so the
    // times in the test count from the moment the label appeared. The scene owns the label.
    engine::TextMesh& ShowWorldLabel() {
        engine::TextMesh& templ = world.AddLabelTemplate("Label");
        world.Start();
        engine::TextMesh& label = world.scene->Instantiate(templ);
        label.SetText("+$1");
        return label;
    }

    World world;
};

TEST_F(IncomeTextAnimationTest, AWorldLabelRisesFadesAndHidesItself) {
    engine::TextMesh& label = ShowWorldLabel();
    const auto& anim = *label.GetComponent<game::IncomeTextAnimation>();
    ASSERT_TRUE(anim.HasAnimation());
    EXPECT_EQ(anim.y, 5);
    // Rise and durations are drawn at random, so the checks are ranges: a rise of 5 give or take a
    // third (3.33 to 6.67), a duration of 0.8 s give or take 0.15 and a fade-in of 0.2 s give or
    // take 0.05.
    EXPECT_GE(anim.Rise(), 5 - 5.0f / 3);
    EXPECT_LE(anim.Rise(), 5 + 5.0f / 3);
    EXPECT_GE(anim.RiseDuration(), 0.65f);
    EXPECT_LE(anim.RiseDuration(), 0.95f);
    EXPECT_GE(anim.FadeInDuration(), 0.15f);
    EXPECT_LE(anim.FadeInDuration(), 0.25f);
    EXPECT_EQ(label.Alpha(), 0) << "the fade-in starts from transparent";

    // The second round replays the same label the way the pool does, to show that nothing is left
    // over from the first.
    for (int round = 0; round < 2; ++round) {
        const float startY = label.GetTransform().LocalPosition().y;
        // Half a second is past the longest possible fade-in of 0.25 s.
        world.Advance(0.5f);
        EXPECT_FLOAT_EQ(label.Alpha(), 1) << "faded in, not yet fading out";
        world.Advance(0.3f); // 0.8 s: halfway through the fade-out
        EXPECT_GT(label.Alpha(), 0.3f);
        EXPECT_LT(label.Alpha(), 0.7f);
        world.Advance(0.133f); // 56 frames
        ASSERT_TRUE(label.GetGameObject().ActiveSelf()) << "round " << round;
        // At 0.933 s a rise drawn close to its maximum of 0.95 s may still be running, so the full
        // height is checked only when the rise has surely ended.
        if (anim.RiseDuration() < 0.93f) {
            EXPECT_NEAR(label.GetTransform().LocalPosition().y - startY, anim.Rise(), 1e-4f);
        }
        // Two more frames reach about 0.967 s, just past the end at 0.95 s.
        world.Frames(2);
        EXPECT_FALSE(label.GetGameObject().ActiveSelf()) << "hidden 0.95 s after it was shown";
        EXPECT_NEAR(label.GetTransform().LocalPosition().y, startY, 1e-4f) << "rewound to where it started";

        // Reused from the pool: the same drawn durations and rise, from a new position.
        const float rise = anim.Rise(), duration = anim.RiseDuration();
        label.GetGameObject().SetActive(true);
        // The new height is set after the label is shown again. The next round reads it as its
        // start, so the rise must be measured from 10 and rewound to 10.
        label.GetTransform().SetLocalPosition({0, 10, 0});
        EXPECT_EQ(anim.Rise(), rise);
        EXPECT_EQ(anim.RiseDuration(), duration);
    }
}

TEST_F(IncomeTextAnimationTest, AUiLabelRisesByAFactorOfItsNominalHeight) {
    world.Start();
    engine::GameObject& go = world.Object("UiLabel");
    auto& rect = go.AddComponent<engine::RectTransform>();
    rect.anchoredPosition = {20, 100};
    // The text has to be there before the animation is added, since an object without one gets no
    // animation.
    go.AddComponent<engine::Text>().SetText("+$1");
    auto& anim = go.AddComponent<game::IncomeTextAnimation>(); // wakes shown: it plays at once
    // Here the rise is 5 times a factor from 0.85 to 1.15, so 4.25 to 5.75, and the duration spans
    // 0.55 s to 1.05 s.
    EXPECT_GE(anim.Rise(), 5 * 0.85f);
    EXPECT_LE(anim.Rise(), 5 * 1.15f);
    EXPECT_GE(anim.RiseDuration(), 0.55f);
    EXPECT_LE(anim.RiseDuration(), 1.05f);
    // The label hides when the longer of the fade (0.95 s) and the rise is over. A rise of 1.05 s
    // keeps it up until 1.05 s, one of 0.6 s until 0.95 s.
    const float end = std::max(0.95f, anim.RiseDuration());
    world.Advance(end - 0.05f);
    EXPECT_TRUE(go.ActiveSelf());
    // True only for rises shorter than 0.90 s. When the rise itself sets the end, it is still
    // moving at this point and its height cannot be compared.
    if (anim.RiseDuration() < end - 0.05f) {
        EXPECT_NEAR(rect.anchoredPosition.y - 100, anim.Rise(), 1e-4f);
    }
    EXPECT_EQ(rect.anchoredPosition.x, 20);
    world.Advance(0.1f);
    EXPECT_FALSE(go.ActiveSelf());
}

TEST_F(IncomeTextAnimationTest, ALabelWithoutTextHasNoAnimation) {
    world.Start();
    engine::GameObject& go = world.Object("Plain");
    auto& anim = go.AddComponent<game::IncomeTextAnimation>();
    EXPECT_FALSE(anim.HasAnimation());
    // Well beyond the longest end of 1.05 s, so an animation would have hidden it by now.
    world.Advance(2);
    EXPECT_TRUE(go.ActiveSelf()) << "never hidden by itself";
}

} // namespace
