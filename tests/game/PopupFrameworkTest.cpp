// The popup framework: one popup open at a time, the order of the hooks around the
// dim layer, the slide-in, the fader's fade and the interstitial after the eleventh close.
#include "UiTestWorld.h"

#include "game/ui/UIPopup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using uitest::UiTestWorld;

// Notes every hook with whether the popup and the dim layer are shown at that moment.
class ProbePopup : public engine::Behaviour<ProbePopup, game::UIPopup> {
public:
    std::vector<std::string>* journal = nullptr;
    void OnOpen() override { Note("OnOpen"); }
    void OnClose() override { Note("OnClose"); }

private:
    void Note(const char* hook) {
        if (!journal) return;
        const bool faderShown = GetTransform().Parent()->GetGameObject().ActiveSelf();
        journal->push_back(GetGameObject().Name() + "." + hook + " shown=" +
                           (GetGameObject().ActiveSelf() ? "1" : "0") + " fader=" + (faderShown ? "1" : "0"));
    }
};

struct ProbeWorld : UiTestWorld {
    ProbeWorld() : a(AddPopup<ProbePopup>("A")), b(AddPopup<ProbePopup>("B")) {
        a.journal = b.journal = &journal;
        Start();
    }
    float Y(ProbePopup& p) { return p.GetComponent<engine::RectTransform>()->anchoredPosition.y; }
    ProbePopup& a;
    ProbePopup& b;
    std::vector<std::string> journal;
};

TEST(PopupFramework, OpeningAnotherPopupClosesTheOpenOneFirst) {
    ProbeWorld w;
    w.a.Open();
    EXPECT_EQ(game::UIPopup::CurrentOpen(), &w.a);
    w.b.Open();
    // OnOpen runs while the popup is still hidden, OnClose while it is still shown; the dim
    // layer is hidden by A's close and shown again for B.
    EXPECT_EQ(w.journal, (std::vector<std::string>{"A.OnOpen shown=0 fader=1", "A.OnClose shown=1 fader=0",
                                                   "B.OnOpen shown=0 fader=1"}));
    EXPECT_FALSE(w.a.GetGameObject().ActiveSelf());
    EXPECT_TRUE(w.b.GetGameObject().ActiveInHierarchy());
    EXPECT_TRUE(w.faderObject->ActiveSelf());
    EXPECT_EQ(w.a.PopupClosesCount(), 1);
    EXPECT_EQ(w.b.PopupClosesCount(), 0);
    EXPECT_EQ(game::UIPopup::CurrentOpen(), &w.b);
}

TEST(PopupFramework, ReopeningTheOpenPopupClosesAndCountsItFirst) {
    ProbeWorld w;
    w.a.Open();
    w.a.Open();
    EXPECT_EQ(w.journal, (std::vector<std::string>{"A.OnOpen shown=0 fader=1", "A.OnClose shown=1 fader=0",
                                                   "A.OnOpen shown=0 fader=1"}));
    EXPECT_EQ(w.a.PopupClosesCount(), 1);
    EXPECT_TRUE(w.a.GetGameObject().ActiveInHierarchy());
    EXPECT_EQ(game::UIPopup::CurrentOpen(), &w.a);
}

TEST(PopupFramework, ClosingAPopupThatIsNotOpenStillHidesEverythingAndCounts) {
    ProbeWorld w;
    w.a.Open();
    w.b.Close();
    EXPECT_FALSE(w.faderObject->ActiveSelf());
    EXPECT_FALSE(w.a.GetGameObject().ActiveInHierarchy()); // hidden with the dim layer
    EXPECT_EQ(game::UIPopup::CurrentOpen(), nullptr);
    EXPECT_EQ(w.b.PopupClosesCount(), 1);
    EXPECT_EQ(w.a.PopupClosesCount(), 0);
}

// Script: 'L' makes an interstitial ready, 'a'/'b' opens and closes that popup,
// 'A'/'B' only opens it (closing the open one).
struct CloseCase {
    const char* name;
    std::string script;
    int interstitialsShown;
    int closesA;
    int closesB;
};

std::string Times(int n, char c) {
    return std::string(static_cast<size_t>(n), c);
}
std::string Repeat(int n, const std::string& s) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

TEST(PopupFramework, AnInterstitialFollowsTheEleventhCloseOfTheSamePopup) {
    const CloseCase cases[] = {
        {"the tenth close shows nothing", "L" + Times(10, 'a'), 0, 10, 0},
        {"the eleventh shows the loaded ad and restarts the count", "L" + Times(11, 'a'), 1, 0, 0},
        {"none loaded at the eleventh: the count stays above ten", Times(13, 'a'), 0, 13, 0},
        {"the first close after one loads shows it", Times(12, 'a') + "La", 1, 0, 0},
        {"closes of different popups count separately", "L" + Times(10, 'a') + Times(10, 'b'), 0, 10, 10},
        {"the other popup's count is untouched by the ad", "L" + Times(10, 'b') + Times(11, 'a'), 1, 0, 10},
        {"after an ad ten more closes show nothing", "L" + Times(11, 'a') + "L" + Times(10, 'a'), 1, 10, 0},
        {"and the eleventh after it shows the next", "L" + Times(11, 'a') + "L" + Times(11, 'a'), 2, 0, 0},
        {"opening another popup counts a close of the open one", "L" + Repeat(11, "AB"), 1, 0, 10},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeWorld w;
        for (char step : c.script) {
            switch (step) {
            case 'L':
                w.LoadInterstitial();
                break;
            case 'a':
                w.a.Open();
                w.a.Close();
                break;
            case 'b':
                w.b.Open();
                w.b.Close();
                break;
            case 'A':
                w.a.Open();
                break;
            case 'B':
                w.b.Open();
                break;
            }
        }
        w.Frame();
        EXPECT_EQ(w.InterstitialShows(), c.interstitialsShown);
        EXPECT_EQ(w.a.PopupClosesCount(), c.closesA);
        EXPECT_EQ(w.b.PopupClosesCount(), c.closesB);
    }
}

TEST(PopupFramework, SlideInStartsAtMinus900AndGlidesToTheRestingY) {
    ProbeWorld w;
    w.a.Open();
    EXPECT_EQ(w.Y(w.a), -900.0f);
    w.Advance(0.2f);
    // Out-quad: three quarters of the way after half the time.
    EXPECT_NEAR(w.Y(w.a), -900.0f + 1020.0f * 0.75f, 3.0f);
    w.Advance(0.3f);
    EXPECT_FLOAT_EQ(w.Y(w.a), 120.0f);
}

TEST(PopupFramework, ReopenedMidGlideItGlidesToTheYItHadAtTheSecondOpen) {
    ProbeWorld w;
    w.a.Open();
    w.Advance(0.1f);
    const float midway = w.Y(w.a);
    ASSERT_GT(midway, -900.0f);
    ASSERT_LT(midway, 120.0f);
    w.a.Open();
    EXPECT_EQ(w.Y(w.a), -900.0f);
    w.Advance(0.6f);
    EXPECT_FLOAT_EQ(w.Y(w.a), midway);
}

TEST(ScreenFader, ShowFadesInFromTheSceneAlphaAndHideHidesAtOnce) {
    ProbeWorld w;
    w.fader->Show();
    EXPECT_TRUE(w.faderObject->ActiveSelf());
    EXPECT_FLOAT_EQ(w.dim->Alpha(), uitest::kDimAlphaInScene);
    w.Advance(0.1f);
    EXPECT_GT(w.dim->Alpha(), uitest::kDimAlphaInScene);
    EXPECT_LT(w.dim->Alpha(), 0.85f);
    w.Advance(0.15f);
    EXPECT_FLOAT_EQ(w.dim->Alpha(), 0.85f);

    w.fader->Hide();
    EXPECT_FALSE(w.faderObject->ActiveSelf());
    w.Advance(0.3f);
    EXPECT_FLOAT_EQ(w.dim->Alpha(), 0.85f);

    // Each show replays the fade from the alpha the scene gave the image.
    w.fader->Show();
    EXPECT_TRUE(w.faderObject->ActiveSelf());
    EXPECT_FLOAT_EQ(w.dim->Alpha(), uitest::kDimAlphaInScene);
    w.Advance(0.25f);
    EXPECT_FLOAT_EQ(w.dim->Alpha(), 0.85f);
}

} // namespace
