// A game anyone can read and play, in the real scene on a phone's screen (390 × 844
// points at three pixels a point): every text at twice its size still fits its box, the
// screen and its popup; every button takes a finger 48 points across; a button that
// cannot be pressed shows a padlock; and the player's wish for less motion (or, until
// they choose, the system's) stills what only moves to catch the eye.
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/text/TextMetrics.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRenderer.h"
#include "game/core/GameController.h"
#include "game/core/GameOptions.h"
#include "game/core/OptionKeys.h"
#include "game/core/SaveKeys.h"
#include "game/production/Floor.h"
#include "game/production/FloorManager.h"
#include "game/scene/GameSession.h"
#include "game/scene/SaveFailureBanner.h"
#include "game/ui/CloudSavePopup.h"
#include "game/ui/SpriteButton.h"
#include "game/ui/UIPopup.h"
#include "platform/headless/HeadlessPlatform.h"
#include "sdk/ads/AdNetwork.h"
#include "sdk/ads/ScriptedAdNetwork.h"
#include "sdk/backend/ScriptedBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kPixelsPerPoint = 3; // a phone's browser at devicePixelRatio 3
constexpr double kNow = 1'800'000'000;

class Phone {
public:
    Phone() : platform(platform::HeadlessPlatform::Options{390 * 3, 844 * 3}) {
        Engine().App().pixelsPerPoint = kPixelsPerPoint;
        backend.SetTime(sdk::ServerTime(std::chrono::milliseconds(static_cast<int64_t>(kNow * 1000))));
    }
    Phone(const Phone&) = delete;
    ~Phone() {
        session.reset();
        sdk::AdNetwork::SetCurrent(nullptr);
    }

    engine::Engine& Engine() { return platform.GetEngine(); }
    engine::PreferencesStore& Store() { return platform.Store(); }
    engine::Scene& Scene() { return session->GetScene(); }

    void Start() {
        session = std::make_unique<game::GameSession>(Engine(), game::GameSession::Options{ads, &backend});
        Advance(1);
    }
    void Advance(float seconds) { platform.Advance(seconds, kFrame); }

    engine::GameObject& Find(std::string_view name) {
        engine::GameObject* go = Scene().Find(name);
        EXPECT_TRUE(go) << name;
        return *go;
    }
    // A tap of 100 ms (6 frames) at a screen point.
    void TapAt(engine::Vec2 p) {
        Engine().GetInput().PointerDown(0, p);
        Advance(0.1f);
        Engine().GetInput().PointerUp(0, p);
        Advance(kFrame);
    }
    engine::Vec2 ScreenPoint(std::string_view name, engine::Vec2 offsetUnits = {}) {
        auto* rt = Find(name).GetComponent<engine::RectTransform>();
        const engine::Vec2 c = rt->CanvasRect().Center();
        return {(c.x + offsetUnits.x) * rt->CanvasScale(), (c.y + offsetUnits.y) * rt->CanvasScale()};
    }
    void Tap(std::string_view name, engine::Vec2 offsetUnits = {}) { TapAt(ScreenPoint(name, offsetUnits)); }
    void TapWorld(engine::Vec3 at) { TapAt(engine::Camera::Main()->WorldToScreenPoint(at)); }
    std::string OpenPopup() {
        game::UIPopup* open = game::UIPopup::CurrentOpen();
        return open ? open->GetGameObject().Name() : "";
    }

    platform::HeadlessPlatform platform;
    sdk::ScriptedBackend backend{platform.GetEngine().Queue()};
    std::shared_ptr<sdk::ScriptedAdNetwork> ads = std::make_shared<sdk::ScriptedAdNetwork>();
    std::unique_ptr<game::GameSession> session;
};

void VisitTree(engine::Transform& t, const std::function<void(engine::GameObject&)>& visit, bool activeOnly) {
    engine::GameObject& go = t.GetGameObject();
    if (activeOnly && !go.ActiveInHierarchy()) return;
    visit(go);
    for (engine::Transform* child : t.Children()) VisitTree(*child, visit, activeOnly);
}

// Every object under a canvas of the scene.
void VisitInterface(engine::Scene& scene, const std::function<void(engine::GameObject&)>& visit,
                    bool activeOnly = true) {
    for (engine::Transform* root : scene.Roots())
        if (root->GetGameObject().GetComponent<engine::Canvas>()) VisitTree(*root, visit, activeOnly);
}

engine::Rect ScreenOf(engine::GameObject& go) {
    for (engine::Transform* t = &go.GetTransform(); t; t = t->Parent())
        if (auto* canvas = t->GetGameObject().GetComponent<engine::Canvas>()) return canvas->CanvasRect();
    return {0, 0, 0, 0};
}

engine::Rect PopupRectAround(engine::GameObject& go) {
    for (engine::Transform* t = &go.GetTransform(); t; t = t->Parent())
        if (t->GetGameObject().GetComponent<game::UIPopup>())
            return t->GetGameObject().GetComponent<engine::RectTransform>()->CanvasRect();
    return {0, 0, 0, 0};
}

bool Inside(const engine::Rect& inner, const engine::Rect& outer, float slack = 1) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.XMax() <= outer.XMax() + slack &&
           inner.YMax() <= outer.YMax() + slack;
}

// Where the text's lines lie in its box (canvas units), as its alignment places them.
engine::Rect DrawnBlock(const engine::Text& text, const engine::Rect& box, float size) {
    const engine::TextBlock b = engine::LayoutText(text.GetText(), size, text.Bold(), box.width);
    const float x = text.HorizontalAlignment() == engine::HAlign::Left    ? box.x
                    : text.HorizontalAlignment() == engine::HAlign::Right ? box.XMax() - b.width
                                                                          : box.Center().x - b.width / 2;
    const float y = text.VerticalAlignment() == engine::VAlign::Top      ? box.YMax() - b.height
                    : text.VerticalAlignment() == engine::VAlign::Bottom ? box.y
                                                                         : box.Center().y - b.height / 2;
    return {x, y, b.width, b.height};
}

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.XMax() && b.x < a.XMax() && a.y < b.YMax() && b.y < a.YMax();
}

struct Growth {
    double sum = 0;
    int texts = 0;
};

// Each text on screen, broken into lines at its box's width by the text layout's own
// measure, lies within its box; the box lies on the screen and within its popup; and no
// text is drawn smaller than it would be at its own size.
void ExpectTextsFit(Phone& p, const char* where, Growth& growth) {
    SCOPED_TRACE(where);
    int seen = 0;
    struct Drawn {
        std::string what;
        engine::Rect block;
        const engine::Transform* group; // the popup it is in, else its canvas
    };
    std::vector<Drawn> drawn;
    VisitInterface(p.Scene(), [&](engine::GameObject& go) {
        auto* text = go.GetComponent<engine::Text>();
        auto* rect = go.GetComponent<engine::RectTransform>();
        if (!text || !rect || !text->IsActiveAndEnabled() || text->GetText().empty() || text->Alpha() <= 0) return;
        ++seen;
        const engine::Rect box = rect->CanvasRect();
        const engine::Vec2 size{box.width, box.height};
        const float shown = text->DisplayedFontSize(size);
        p.Engine().App().textScale = 1;
        const float atOwnSize = text->DisplayedFontSize(size);
        p.Engine().App().textScale = 2;
        const std::string what = go.Name() + " \"" + text->GetText() + "\"";
        EXPECT_TRUE(engine::TextFits(text->GetText(), shown, text->Bold(), size)) << what << " at " << shown;
        EXPECT_GE(shown, atOwnSize * 0.99f) << what; // both found by bisection, to a fraction of a unit
        EXPECT_TRUE(Inside(box, ScreenOf(go))) << what << " leaves the screen";
        const engine::Rect popup = PopupRectAround(go);
        EXPECT_TRUE(popup.width <= 0 || Inside(box, popup)) << what << " leaves its popup";
        const engine::Transform* group = nullptr;
        for (const engine::Transform* t = &go.GetTransform(); t && !group; t = t->Parent())
            if (t->GetGameObject().GetComponent<game::UIPopup>() || t->GetGameObject().GetComponent<engine::Canvas>())
                group = t;
        drawn.push_back({what, DrawnBlock(*text, box, shown), group});
        growth.sum += shown / text->FontSize();
        ++growth.texts;
    });
    EXPECT_GT(seen, 0);
    // Texts of one popup (or of the screen beneath) never run into each other.
    for (size_t i = 0; i < drawn.size(); ++i)
        for (size_t j = i + 1; j < drawn.size(); ++j)
            EXPECT_FALSE(drawn[i].group == drawn[j].group && Overlap(drawn[i].block, drawn[j].block))
                << drawn[i].what << " runs into " << drawn[j].what;
}

TEST(TextScale, AtTwiceTheSizeEveryTextFitsItsBoxTheScreenAndItsPopup) {
    Growth growth;
    {
        // A new game: the top bar, the first-time hint, the bottom buttons, a failing save's banner.
        Phone p;
        p.Store().SetInt(game::keys::OptTextScale, 200);
        p.Start();
        ASSERT_FLOAT_EQ(p.Engine().App().textScale, 2);
        ExpectTextsFit(p, "new game", growth);
        // Shown as a failing disk shows it (the store's memory storage cannot be reached here).
        game::SaveFailureBanner& banner = *p.session->Objects().saveFailureBanner;
        banner.Strip->SetActive(true);
        banner.Message->SetText("Progress cannot be saved: No space left on device");
        banner.SetEnabled(false); // the store itself saves fine
        ExpectTextsFit(p, "save failure banner", growth);
    }
    // Well into a game, back after three hours: the offline popup first, then every other.
    Phone p;
    engine::PreferencesStore& store = p.Store();
    store.SetInt(game::keys::OptTextScale, 200);
    store.SetDouble(game::keys::Timestamp, kNow - 3 * 3600);
    store.SetDouble(game::keys::Money, 8.1e14);
    store.SetDouble(game::keys::LifetimeMoney, 3.9e16);
    store.SetDouble(game::keys::SuperEggs, 120);
    store.SetInt(game::keys::FloorsAmount, 3);
    store.SetInt(game::keys::Floor(1), 300);
    store.SetInt(game::keys::Floor(2), 120);
    store.SetInt(game::keys::Floor(3), 40);
    store.SetInt(game::keys::PlayerLevel, 40);
    store.SetDouble(game::keys::PlayerTotalSold, 1e30); // the next level is due
    p.Start();
    ASSERT_EQ(p.OpenPopup(), "OfflineIncomePopup");
    ExpectTextsFit(p, "offline income and achievement toasts", growth);
    p.Tap("OfflineClose");
    p.Advance(0.5f);

    const struct {
        const char* name;
        std::function<void()> open;
    } popups[] = {
        {"settings", [&] { p.Tap("SettingsButton"); }},
        {"statistics",
         [&] {
             p.Tap("SettingsButton");
             p.Advance(0.5f);
             p.Tap("StatsTab");
         }},
        {"level up", [&] { p.Tap("LevelupButton"); }},
        {"prestige", [&] { p.Tap("PrestigeButton"); }},
        {"depot", [&] { p.Tap("DepotButton"); }},
        {"floor",
         [&] {
             p.Advance(30); // the achievement toasts at the top have gone
             // The third floor: the first is at the top level, where its upgrade is over.
             p.TapWorld(p.session->Objects().floorManager->Floors[2]->UpgradeButton->GetTransform().Position());
         }},
        {"cloud save", [&] { p.session->Objects().cloudSavePopup->Open(); }},
    };
    for (const auto& popup : popups) {
        if (game::UIPopup* open = game::UIPopup::CurrentOpen()) open->Close();
        p.Advance(0.5f);
        popup.open();
        p.Advance(0.5f);
        EXPECT_NE(p.OpenPopup(), "") << popup.name;
        ExpectTextsFit(p, popup.name, growth);
    }
    // A floor's name and income keep to the strip at its top left, one under the other.
    const game::Floor& floor = *p.session->Objects().floorManager->Floors[0];
    const engine::Bounds name = floor.LevelName->GetBounds(), income = floor.ProductivityText->GetBounds();
    EXPECT_LE(income.Max().z, name.Min().z) << "the income sits under the name";
    EXPECT_LT(name.Max().x, floor.GetTransform().Position().x - 4) << "the name stops before the hatchery";
    EXPECT_GT(name.Size().z, floor.LevelName->CharacterSize() * 1.5f) << "grown, on two lines";
    std::printf("texts at 200 %%: %d checked, drawn at %.0f %% of their own size on average\n", growth.texts,
                100 * growth.sum / growth.texts);
}

TEST(TapTargets, EveryButtonTakesAFinger48PointsAcrossAndTheNearestButtonWins) {
    Phone p;
    p.Store().SetDouble(game::keys::Money, 5000);
    p.Start();
    int buttons = 0;
    VisitInterface(
        p.Scene(),
        [&](engine::GameObject& go) {
            auto* button = go.GetComponent<engine::Button>();
            auto* rect = go.GetComponent<engine::RectTransform>();
            if (!button || !rect) return;
            ++buttons;
            const float scale = rect->CanvasScale();
            const engine::Rect hit = engine::HitRect(*button->targetGraphic, *rect, scale);
            EXPECT_GE(hit.width * scale / kPixelsPerPoint, 48 - 0.01f) << go.Name();
            EXPECT_GE(hit.height * scale / kPixelsPerPoint, 48 - 0.01f) << go.Name();
        },
        false);
    EXPECT_GT(buttons, 25);
    // The world's buttons: their colliders as the camera shows them.
    engine::Camera* camera = engine::Camera::Main();
    game::FloorManager& floors = *p.session->Objects().floorManager;
    for (game::SpriteButton* b : {floors.Floors[0]->UpgradeButton.Get(), floors.BuyNewFloorButton.Get(),
                                  floors.WatchVideoButton.Get()}) {
        const engine::Bounds box = b->GetComponent<engine::BoxCollider>()->WorldBounds();
        const engine::Vec2 a = camera->WorldToScreenPoint(box.Min()), c = camera->WorldToScreenPoint(box.Max());
        EXPECT_GE(std::abs(c.x - a.x) / kPixelsPerPoint, 48) << b->GetGameObject().Name();
        EXPECT_GE(std::abs(c.y - a.y) / kPixelsPerPoint, 48) << b->GetGameObject().Name();
    }

    // A tap just beside the close button's face still closes the popup ...
    p.Tap("SettingsButton");
    p.Advance(0.5f);
    ASSERT_EQ(p.OpenPopup(), "SettingsPopup");
    p.Tap("SettingsClose", {-60, 0});
    p.Advance(0.5f);
    EXPECT_EQ(p.OpenPopup(), "");
    // ... and between two rows the nearer button takes it, a button under the finger always.
    p.Tap("SettingsButton");
    p.Advance(0.5f);
    game::GameOptions& options = *game::GameOptions::Instance();
    p.Tap("MusicButton", {0, 53}); // in the gap, nearer the music's button than the sound's
    EXPECT_FALSE(options.Music());
    EXPECT_TRUE(options.Sound());
    p.Tap("SoundButton", {0, -45}); // on the sound's face, inside the music's margin
    EXPECT_FALSE(options.Sound());
    EXPECT_FALSE(options.Music());
}

TEST(LockMarks, AButtonThatCannotBePressedShowsAPadlockBesideItsGreyTint) {
    Phone p;
    p.Store().SetDouble(game::keys::Money, 0);
    p.Store().SetInt(game::keys::PlayerLevel, 12); // the second floor is for sale, at a price
    p.Start();
    game::FloorManager& floors = *p.session->Objects().floorManager;
    p.TapWorld(floors.Floors[0]->UpgradeButton->GetTransform().Position());
    p.Advance(0.5f);
    ASSERT_EQ(p.OpenPopup(), "UpgradeFloorPopup");
    // The padlock of a button is its child, shown or not.
    auto lockOf = [&](std::string_view button) {
        engine::Transform* lock = p.Find(button).GetTransform().Find(std::string(button) + "Lock");
        return lock && lock->GetGameObject().ActiveInHierarchy();
    };
    EXPECT_TRUE(lockOf("FloorUpgradeButton")) << "too dear";
    auto buyLockShown = [&] {
        engine::Transform* lock = floors.BuyNewFloorButton->GetTransform().Find("BuyNewFloorLock");
        return lock && lock->GetGameObject().ActiveInHierarchy();
    };
    EXPECT_FALSE(floors.BuyNewFloorButton->Interactable.Value());
    EXPECT_TRUE(buyLockShown()) << "the next floor is too dear";
    EXPECT_FALSE(lockOf("FloorClose")) << "the close button can always be pressed";
    p.session->Objects().gameController->SetMoneyAmount(1e6);
    p.Advance(0.1f);
    EXPECT_FALSE(lockOf("FloorUpgradeButton")) << "affordable now";
    p.Tap("FloorClose");
    p.Advance(0.5f);
    EXPECT_TRUE(floors.BuyNewFloorButton->Interactable.Value());
    EXPECT_FALSE(buyLockShown()) << "the next floor is for sale";
}

// The motions that reduced motion stills, each seen in the real scene.
struct Motion {
    const char* name;
    // What the player does, and whether the thing moved (true) or stayed still.
    std::function<bool(Phone&)> moved;
};

const Motion kMotions[] = {
    {"coins fly to the balance",
     [](Phone& p) {
         p.Tap("LevelupButton");
         p.Advance(0.5f);
         p.Tap("LevelUpCollectButton");
         p.Advance(0.1f);
         bool flying = false;
         VisitInterface(p.Scene(), [&](engine::GameObject& go) { flying |= go.Name() == "FlyingCoin"; });
         return flying;
     }},
    {"the balance counts up",
     [](Phone& p) {
         game::GameController& gc = *p.session->Objects().gameController;
         const engine::Text& text = *p.Find("MoneyText").GetComponent<engine::Text>();
         gc.SetMoneyAmount(gc.MoneyAmount() + 5000);
         p.Advance(0.1f);
         const std::string soon = text.GetText();
         p.Advance(1);
         return soon != text.GetText();
     }},
    {"the camera coasts after a fling",
     [](Phone& p) {
         engine::Transform& camera = engine::Camera::Main()->GetTransform();
         const float x = p.Engine().App().screenWidth / 2.0f;
         p.platform.Drag({x, 800}, {x, 1800}, 6); // a quick flick up the screen
         const float released = camera.Position().z;
         p.Advance(0.5f);
         return camera.Position().z != released;
     }},
    {"a tap on the ground bursts",
     [](Phone& p) {
         p.TapWorld({8, 0, -2});
         return p.Find("TapBurst").GetComponent<engine::ParticleEmitter>()->AliveCount() > 0;
     }},
    {"a sale's label rises",
     [](Phone& p) {
         engine::Transform& sales = p.Find("IncomeView").GetTransform();
         // Watch the first sale's label from soon after it shows.
         for (int step = 0; step < 900; ++step) {
             p.Advance(0.1f);
             for (engine::Transform* label : sales.Children()) {
                 if (!label->GetGameObject().ActiveSelf()) continue;
                 const engine::Vec3 at = label->LocalPosition();
                 p.Advance(0.3f);
                 return label->LocalPosition().z != at.z || label->LocalPosition().y != at.y;
             }
         }
         ADD_FAILURE() << "no sale in ninety seconds";
         return false;
     }},
};

TEST(ReduceMotion, StillsEachEffectAndFollowsTheSystemUntilThePlayerChooses) {
    for (const Motion& m : kMotions) {
        SCOPED_TRACE(m.name);
        for (const bool reduced : {false, true}) {
            Phone p;
            p.Store().SetDouble(game::keys::Money, 100);
            p.Store().SetDouble(game::keys::DepotAmount, 400);
            p.Store().SetInt(game::keys::FloorsAmount, 8);
            for (int i = 1; i <= 8; ++i) p.Store().SetInt(game::keys::Floor(i), 20);
            p.Store().SetDouble(game::keys::PlayerTotalSold, 1e6); // a level is due
            p.Store().SetBool(game::keys::OptReduceMotion, reduced);
            p.Start();
            EXPECT_EQ(m.moved(p), !reduced) << (reduced ? "reduced" : "full motion");
        }
    }

    // Unset, the option is the system's wish, and follows it when it changes; once the
    // player chooses, the choice stands.
    Phone p;
    p.Engine().App().prefersReducedMotion = true;
    p.Start();
    game::GameOptions& options = *game::GameOptions::Instance();
    EXPECT_TRUE(options.ReduceMotion());
    p.Engine().App().prefersReducedMotion = false;
    p.Advance(0.1f);
    EXPECT_FALSE(options.ReduceMotion());
    p.Tap("SettingsButton");
    p.Advance(0.5f);
    p.Tap("ReduceMotionButton");
    EXPECT_TRUE(options.ReduceMotion());
    EXPECT_TRUE(p.Store().GetBool(game::keys::OptReduceMotion, false));
    p.Engine().App().prefersReducedMotion = false;
    p.Advance(0.1f);
    EXPECT_TRUE(options.ReduceMotion()) << "the player's choice";
}

TEST(TextScale, TheButtonStepsThroughTheSizesAndAStoredSizeOutOfRangeIsBroughtBack) {
    Phone p;
    p.Store().SetInt(game::keys::OptTextScale, 900); // a damaged or foreign store
    p.Start();
    EXPECT_FLOAT_EQ(p.Engine().App().textScale, 2);
    p.Tap("SettingsButton");
    p.Advance(0.5f);
    std::vector<std::string> shown;
    for (int i = 0; i < 5; ++i) {
        p.Tap("TextSizeButton");
        shown.push_back(p.Find("TextSizeButtonLabel").GetComponent<engine::Text>()->GetText());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"100%", "125%", "150%", "175%", "200%"}));
    EXPECT_EQ(p.Store().GetInt(game::keys::OptTextScale, 0), 200);
    p.Tap("TextSizeButton");
    EXPECT_FLOAT_EQ(p.Engine().App().textScale, 1);
}

} // namespace
