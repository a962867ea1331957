/*
 * Decorates a scene that is already built: it finds objects by name or through the references in
 * GameSceneObjects, adds components to them and creates a few new objects around them.
 * BuildComforts at the end is the entry point; it works out the managers object, the safe area and
 * the popup layer once and passes them to the Build functions. The lookups depend on the exact
 * names given in BuildGameScene, and a part whose object isn't found is mostly skipped without a
 * message. Order matters for BuildDismiss, which walks the popup layer once and so has to follow
 * the functions that add popups.
 */
#include "game/scene/Comforts.h"

#include "engine/render/TextMesh.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/art/Icons.h"
#include "game/art/Sprites.h"
#include "game/core/GameController.h"
#include "game/core/GameOptions.h"
#include "game/core/Version.h"
#include "game/production/Floor.h"
#include "game/production/FloorManager.h"
#include "game/scene/SavePages.h"
#include "game/scene/SceneKit.h"
#include "game/selling/Depot.h"
#include "engine/render/ParticleEmitter.h"
#include "game/ui/AwayTimeText.h"
#include "game/ui/BalanceCountUp.h"
#include "game/ui/BoostBadge.h"
#include "game/ui/CameraController.h"
#include "game/ui/CoinFlight.h"
#include "game/ui/CrateFill.h"
#include "game/ui/DepotBottleneck.h"
#include "game/ui/FeedbackSounds.h"
#include "game/ui/FirstTimeHint.h"
#include "game/ui/FloorRateHint.h"
#include "game/ui/LabelStacker.h"
#include "game/ui/LevelProgressText.h"
#include "game/ui/MoneyView.h"
#include "game/ui/MusicPlayer.h"
#include "game/ui/NewFloorCelebration.h"
#include "game/ui/NewFloorLock.h"
#include "game/ui/NewFloorReveal.h"
#include "game/ui/PlayStatistics.h"
#include "game/ui/PopupDismiss.h"
#include "game/ui/PrestigeProgress.h"
#include "game/ui/PulseOnClick.h"
#include "game/ui/PurchasePulse.h"
#include "game/ui/SettingsPopup.h"
#include "game/ui/UIPopup.h"

#include <string>

namespace game {

using engine::Color;
using engine::GameObject;
using engine::HAlign;
using engine::Scene;
using engine::Transform;
using engine::Vec2;
using namespace kit;

namespace {

// Backing for the boost caption and the hint's pill: dark brown at 60 percent opacity, so that
// white text stays readable over whatever is behind it.
const Color kShade(0.1f, 0.06f, 0.02f, 0.6f);

// Gives null both when no object has the name and when the object found has no Button, so callers
// need a single check. Callers pass the whole popup layer and name a button inside one of its
// popups, so this relies on Find looking deeper than direct children.
engine::Button* FindButton(Transform& root, std::string_view name) {
    Transform* t = root.Find(name);
    return t ? t->GetGameObject().GetComponent<engine::Button>() : nullptr;
}

// A row of the settings page: the caption on the left, a button showing the state on the right.
UiButton OptionRow(Scene& s, Transform* page, const std::string& name, float y, std::string_view caption) {
    // The caption covers x -380 to 80 (centre -150, width 460) and the button 105 to 355 (centre
    // 230, width 250), which leaves 25 units between them.
    CaptionSizes(page).Add(
        UiText(s, name + "Caption", page, {0.5f, 1}, {-150, y}, {460, 100}, caption, 46, kInk, HAlign::Left));
    // The label starts empty; the caller hands it to SettingsPopup together with the button.
    return MakeButton(s, name + "Button", page, {0.5f, 1}, {230, y}, {250, 100}, "", kGreen, 44);
}

// Returns the value's text for the popup to fill. The value carries the plain name and the caption
// gets the "Caption" suffix, so a search by the plain name reaches the value. The caption ends at
// x 40 and the value's box begins at 60.
engine::Text* StatLine(Scene& s, Transform* page, const std::string& name, float y, std::string_view caption) {
    CaptionSizes(page).Add(
        UiText(s, name + "Caption", page, {0.5f, 1}, {-170, y}, {420, 80}, caption, 42, kInk, HAlign::Left));
    return &UiText(s, name, page, {0.5f, 1}, {220, y}, {320, 80}, "", 44, kInk, HAlign::Right);
}

// A page has no graphic of its own. It fills the popup's body, so rows on it use the same
// coordinates as objects placed straight in the body, and a whole tab is shown or hidden by
// switching this one object.
GameObject& Page(Scene& s, const std::string& name, Transform* body) {
    GameObject& page = s.CreateObject(name, body);
    page.AddComponent<engine::RectTransform>().Stretch();
    return page;
}

void BuildSettings(Scene& s, Transform* safe, Transform* popups) {
    PopupFrame frame = MakePopupFrame(s, "SettingsPopup", popups, "SETTINGS", {900, 1240});
    auto& popup = frame.root->AddComponent<SettingsPopup>();
    // The two tabs are 340 wide and centred at -185 and 185, so they cover -355 to -15 and 15 to
    // 355, with 30 units between them.
    UiButton optionsTab = MakeButton(s, "OptionsTab", frame.body, {0.5f, 1}, {-185, -200}, {340, 100}, "OPTIONS",
                                     kGold, 40);
    UiButton statsTab = MakeButton(s, "StatsTab", frame.body, {0.5f, 1}, {185, -200}, {340, 100}, "STATISTICS",
                                   kGold, 40);
    popup.OptionsTab = optionsTab.button;
    popup.StatsTab = statsTab.button;

    GameObject& options = Page(s, "OptionsPage", frame.body);
    Transform* o = &options.GetTransform();
    // Six rows, the battery saver's note and, at the foot, the saves' buttons and the version.
    UiButton sound = OptionRow(s, o, "Sound", -320, "Sound");
    UiButton music = OptionRow(s, o, "Music", -430, "Music");
    UiButton battery = OptionRow(s, o, "BatterySaver", -540, "Battery saver");
    UiButton notation = OptionRow(s, o, "Notation", -650, "Numbers");
    UiButton textSize = OptionRow(s, o, "TextSize", -760, "Text size");
    UiButton motion = OptionRow(s, o, "ReduceMotion", -870, "Reduce motion");
    // Rows are 110 apart and 100 high. The last one, centred at -870, ends at -920, and this note
    // covers -935 to -995.
    UiText(s, "BatterySaverInfo", o, {0.5f, 1}, {0, -965}, {760, 60}, "Battery saver: a lower frame rate.", 34,
           kInk, HAlign::Center);
    popup.SoundButton = sound.button;
    popup.SoundText = sound.label;
    popup.MusicButton = music.button;
    popup.MusicText = music.label;
    popup.BatteryButton = battery.button;
    popup.BatteryText = battery.label;
    popup.NotationButton = notation.button;
    popup.NotationText = notation.label;
    popup.TextSizeButton = textSize.button;
    popup.TextSizeText = textSize.label;
    popup.MotionButton = motion.button;
    popup.MotionText = motion.label;
    popup.OptionsPage = &options;

    GameObject& stats = Page(s, "StatsPage", frame.body);
    Transform* st = &stats.GetTransform();
    popup.PlayTimeText = StatLine(s, st, "StatPlayTime", -340, "Play time");
    popup.EggsProducedText = StatLine(s, st, "StatEggsProduced", -450, "Eggs laid");
    popup.EggsSoldText = StatLine(s, st, "StatEggsSold", -560, "Eggs sold");
    popup.EarningsText = StatLine(s, st, "StatEarnings", -670, "Money earned");
    popup.PrestigesText = StatLine(s, st, "StatPrestiges", -780, "Prestiges");
    popup.BestIncomeText = StatLine(s, st, "StatBestIncome", -890, "Best income");
    popup.StatsPage = &stats;
    // Both pages cover the same area of the body, so only the options start active; otherwise the
    // two would be drawn over each other.
    stats.SetActive(false);

    // The version hangs on the frame's body and not on a page, so it stays visible under both
    // tabs.
    UiText(s, "Version", frame.body, {0.5f, 0}, {0, 65}, {760, 50}, std::string("Egg Tower ") + kGameVersion, 34,
           Color::Hex(0x6d4c41), HAlign::Center);
    // BuildDismiss later recognises this button by its PopupButton, which holds the Close action
    // and points at this popup.
    AddCloseButton(s, "Settings", frame, popup, {900, 1240});

    // The gear at the right end of the top bar, clear of the balance in the middle.
    UiButton gear = MakeButton(s, "SettingsButton", safe, {1, 1}, {-85, -90}, {120, 120}, "", Color::Hex(0x6d4c41),
                               40);
    GameObject& icon = Ui(s, "SettingsGear", &gear.button->GetTransform(), {0.5f, 0.5f}, {0, 0}, {96, 96});
    auto& picture = icon.AddComponent<engine::Image>();
    picture.SetPicture(art::GearPicture);
    // The picture covers most of the button, so it is taken out of hit testing and taps are left
    // to the button's own face.
    picture.SetRaycastTarget(false);
    OpensPopup(*gear.button, popup, PopupButton::Action::Open);
}

// The button inside the popup that closes it, or null.
engine::Button* CloseButtonOf(Transform& t, const UIPopup& popup) {
    // Comparing the popup as well as the action keeps a button that closes some other popup from
    // being taken for this one's.
    if (auto* wire = t.GetGameObject().GetComponent<PopupButton>())
        if (wire->action == PopupButton::Action::Close && wire->Popup.Get() == &popup) return wire->Button.Get();
    // Depth first, in child order: the first match ends the search.
    for (Transform* child : t.Children())
        if (engine::Button* b = CloseButtonOf(*child, popup)) return b;
    return nullptr;
}

// Escape, back and a tap beside a popup close it through its own close button.
void BuildDismiss(Transform& popups, GameObject* adLayer) {
    auto& dismiss = popups.GetGameObject().AddComponent<PopupDismiss>();
    // Only direct children are looked at, because MakePopupFrame puts each popup straight under
    // the layer. Children without a UIPopup are passed over.
    for (Transform* child : popups.Children()) {
        GameObject& go = child->GetGameObject();
        UIPopup* popup = go.GetComponent<UIPopup>();
        if (!popup) continue;
        go.AddComponent<ClickBlocker>();
        // A popup may have no close button: BuildGameScene gives the cloud save popup only its two
        // choices. Such a popup gets its ClickBlocker but no entry in Closers.
        if (engine::Button* close = CloseButtonOf(*child, *popup)) dismiss.Closers.push_back({popup, close});
    }
    if (Transform* overlay = adLayer ? adLayer->GetTransform().Find("AdOverlay") : nullptr)
        dismiss.AdOverlay = &overlay->GetGameObject();
}

// Without the bar's back or its label the level bar is left exactly as BuildGameScene made it. The
// label is a child of the back, so both texts here are placed relative to the same centre.
void BuildLevelNumbers(Scene& s, Transform& safe) {
    Transform* back = safe.Find("ProgressBack");
    Transform* levelText = safe.Find("LevelText");
    if (!back || !levelText) return;
    // "Level N" moves to the bar's left end; the numbers take its right end. A deeper gold than
    // the default keeps white text readable over the filled part as over the empty one.
    // Each has its own half of the bar, so that larger texts never run into each other.
    auto* rect = levelText->GetGameObject().GetComponent<engine::RectTransform>();
    // The label now covers x -310 to -20 and the numbers below cover -10 to 310. Both stay inside
    // the back, which is 680 wide and so reaches from -340 to 340.
    rect->Place({0.5f, 0.5f}, {-165, 0}, {290, 70});
    auto* level = levelText->GetGameObject().GetComponent<engine::Text>();
    level->SetAlignment(HAlign::Left);
    level->SetFontSize(44);
    if (Transform* bar = back->Find("Progress")) bar->GetGameObject().GetComponent<engine::Image>()->SetColor(Color::Hex(0xef6c00));
    engine::Text& numbers = UiText(s, "LevelNumbers", back, {0.5f, 0.5f}, {150, 0}, {320, 70}, "", 36,
                                   Color::White(), HAlign::Right);
    numbers.SetShadow(Color(0, 0, 0, 0.6f));
    back->GetGameObject().AddComponent<LevelProgressText>().Text = &numbers;
}

void BuildBoostBadge(Scene& s, Transform& safe, GameObject& managers) {
    Transform* button = safe.Find("BoostButton");
    Transform* balance = safe.Find("Balance");
    if (!button || !balance) return;
    // Beside the balance wherever the top bar's layout puts it.
    GameObject& badge = Ui(s, "BoostBadge", balance, {0, 0.5f}, {-80, 0}, {130, 100});
    // Anchored to the balance's left edge, centred 80 outside it and 130 wide, the badge ends 15
    // units short of the balance.
    Panel(badge, kGold, 30).SetRaycastTarget(false);
    engine::Text& x2 = UiText(s, "BoostBadgeText", &badge.GetTransform(), {0.5f, 0.5f}, {0, 0}, {130, 100}, "×2",
                              56, Color::Hex(0x4e2600), HAlign::Center);
    (void)x2;
    badge.SetActive(false);
    // The boost button is centred 110 above the bottom edge and 130 high, so its top is at 175.
    // The caption covers 184 to 240 and clears it.
    GameObject& caption = Ui(s, "BoostCaption", &safe, {0.5f, 0}, {0, 212}, {380, 56});
    Panel(caption, kShade, 28).SetRaycastTarget(false);
    UiText(s, "BoostCaptionText", &caption.GetTransform(), {0.5f, 0.5f}, {0, 0}, {370, 56}, "×2 income, 5 min", 30,
           Color::White(), HAlign::Center);
    // The component goes on the managers and not on the badge, which starts inactive: it has to
    // keep running while the things it shows and hides are off.
    auto& boost = managers.AddComponent<BoostBadge>();
    boost.Badge = &badge;
    boost.Caption = &caption;
    boost.Button = &button->GetGameObject();
}

// Lays a second text exactly where the floor's own income text is, with the same size, colour and
// alignment, so either can stand in the same place. The last colour has zero alpha, which means no
// outline.
void BuildFloorRateHint(Scene& s, Floor& floor) {
    engine::TextMesh* own = floor.ProductivityText.Get();
    if (!own) return;
    GameObject& go = Object(s, "RateHint", &floor.GetTransform(), own->GetTransform().LocalPosition());
    engine::TextMesh& hint = Label(go, own->CharacterSize(), own->GetColor(), Color(0, 0, 0, 0));
    hint.SetAlignment(own->Alignment());
    go.AddComponent<FloorRateHint>().Text = &hint;
}

// Replaces the text of an object found by name; a missing object or one without a Text is left
// alone.
void SetText(Transform& root, std::string_view name, std::string_view text) {
    if (Transform* t = root.Find(name))
        if (auto* label = t->GetGameObject().GetComponent<engine::Text>()) label->SetText(text);
}

// The offline popup says how long the player was away; the prestige popup and button
// show the way to the next super egg.
void BuildAwayAndPrestige(Scene& s, Transform& safe, Transform& popups, GameObject& managers) {
    if (Transform* info = popups.Find("OfflineInfo")) {
        auto* rect = info->GetGameObject().GetComponent<engine::RectTransform>();
        // Makes room for a longer sentence: the box grows from 80 to 110 high and the font shrinks
        // from 46 to 40.
        rect->Place({0.5f, 1}, {0, -215}, {780, 110});
        info->GetGameObject().GetComponent<engine::Text>()->SetFontSize(40);
        auto& away = info->GetGameObject().AddComponent<AwayTimeText>();
        away.Text = info->GetGameObject().GetComponent<engine::Text>();
        if (Transform* crate = popups.Find("CrateFill")) away.Crate = crate->GetGameObject().GetComponent<CrateFill>();
    }
    // Added even if the popup or the button below isn't found, so Info and ButtonFill may each
    // stay unset. It sits on the managers because the popup is inactive while closed.
    auto& progress = managers.AddComponent<PrestigeProgress>();
    // The line covers y -155 to -255 from the popup's centre. That is the free strip between the
    // claimable amount, which ends at -145, and the restart button, whose top is at -275.
    if (Transform* body = popups.Find("SuperHoneyPopup"))
        progress.Info = &UiText(s, "PrestigeProgressInfo", body, {0.5f, 0.5f}, {0, -205}, {800, 100}, "", 34, kInk,
                                HAlign::Center);
    if (Transform* button = safe.Find("PrestigeButton")) {
        GameObject& back = Ui(s, "PrestigeProgressBack", button, {0.5f, 0}, {0, 20}, {240, 16});
        // Back and fill both ignore raycasts, so a tap on this strip still presses the prestige
        // button beneath it.
        Panel(back, Color(0, 0, 0, 0.35f), 8).SetRaycastTarget(false);
        GameObject& bar = Ui(s, "PrestigeProgressBar", &back.GetTransform(), {0.5f, 0.5f}, {0, 0}, {240, 16});
        auto& fill = Panel(bar, kGold, 8);
        fill.SetFillMethod(engine::FillMethod::Horizontal);
        // Empty until PrestigeProgress sets it; the horizontal fill shows the bar's share without
        // changing its size.
        fill.SetFillAmount(0);
        fill.SetRaycastTarget(false);
        progress.ButtonFill = &fill;
    }
}

// The depot says when it holds the tower back, and its popup says what its figures mean.
void BuildDepotClarity(Scene& s, Depot& depot, Transform& popups) {
    // The sign and its component are made in any case; only the texts in the popup depend on
    // finding it.
    auto& bottleneck = depot.GetGameObject().AddComponent<DepotBottleneck>();
    GameObject& sign = Object(s, "DepotSign", &depot.GetTransform(), {9.2f, 0.6f, 1.2f});
    bottleneck.Sign = &Label(sign, 1.1f, Color::Hex(0xc62828), kCream);
    Transform* body = popups.Find("UpgradePipePopup");
    if (!body) return;
    UiText(s, "DepotPopupSubtitle", body, {0.5f, 1}, {0, -165}, {780, 60}, "The egg depot and its trucks",
           36, kInk, HAlign::Center);
    // StatRow names a caption after its row plus "Caption". These two calls therefore replace
    // "Truck rate" and "Truck capacity", the wording BuildGameScene gave them.
    SetText(*body, "DepotLevelSpeedCaption", "Truck speed");
    SetText(*body, "CurrentLevelCapacityCaption", "Eggs per truck");
    // Fits between the last row, which ends at -570, and the upgrade button, whose top is at -755
    // in this popup of height 1000: the line covers -605 to -675.
    bottleneck.Figures =
        &UiText(s, "DepotFigures", body, {0.5f, 1}, {0, -640}, {800, 70}, "", 36, kInk, HAlign::Center);
}

// A hand that shows a new player where to tap, then what to buy first.
void BuildFirstTimeHint(Scene& s, Transform& canvas, GameObject& managers, GameObject* ground) {
    GameObject& hand = Ui(s, "HintHand", &canvas, {0, 0}, {0, 0}, {150, 150});
    auto& picture = hand.AddComponent<engine::Image>();
    picture.SetPicture(art::HandPicture);
    // The hand points at what should be tapped and lies over it, so it must not take the tap
    // itself.
    picture.SetRaycastTarget(false);
    GameObject& pill = Ui(s, "HintCaption", &canvas, {0, 0}, {0, 0}, {640, 70}); // placed by the hint
    Panel(pill, kShade, 35).SetRaycastTarget(false);
    engine::Text& caption =
        UiText(s, "HintCaptionText", &pill.GetTransform(), {0.5f, 0.5f}, {0, 0}, {630, 70}, "", 36, Color::White(),
               HAlign::Center);
    hand.SetActive(false); // until the hint has placed them
    pill.SetActive(false);
    // Lives on the managers, since the hand and the pill are inactive until it places them.
    auto& hint = managers.AddComponent<FirstTimeHint>();
    hint.Hand = &hand;
    hint.Caption = &caption;
    hint.Ground = ground;
}

// Rewards fly to the balance as coins; purchase and claim buttons swell when pressed.
void BuildRewardFeedback(Scene& s, Transform& canvas, Transform& safe, Transform& popups, GameObject& managers) {
    auto& flight = managers.AddComponent<CoinFlight>();
    // The coins are made once here, hidden, and kept by index from 0 to kCoins - 1, so a reward
    // needs no new objects.
    for (int i = 0; i < CoinFlight::kCoins; ++i) {
        GameObject& coin = Ui(s, "FlyingCoin", &canvas, {0, 0}, {0, 0}, {70, 70});
        auto& picture = coin.AddComponent<engine::Image>();
        picture.SetPicture(art::CoinPicture);
        picture.SetRaycastTarget(false);
        coin.SetActive(false);
        flight.Coins[static_cast<size_t>(i)] = coin.GetComponent<engine::RectTransform>();
    }
    // "Coin" is the icon in the balance at the top. If it isn't found, Target stays unset.
    if (Transform* target = safe.Find("Coin")) flight.Target = target->GetGameObject().GetComponent<engine::RectTransform>();
    for (const char* name : {"LevelUpCollectButton", "LevelUpDoubleButton", "OfflineClaimButton", "OfflineDoubleButton",
                             "FloorUpgradeButton", "DepotUpgradeButton", "PrestigeClaimButton"}) {
        engine::Button* b = FindButton(popups, name);
        if (!b) continue;
        b->GetGameObject().AddComponent<PulseOnClick>();
        // Only the two plain reward buttons send coins from here; OfflineDoubleButton, for
        // example, gets the pulse alone. The string_view matters: comparing two const char
        // pointers would compare addresses, not letters.
        if (std::string_view(name) == "LevelUpCollectButton" || std::string_view(name) == "OfflineClaimButton")
            flight.Sources.push_back(b);
    }
}

// The locked new-floor slot says which level unlocks it and what it will cost.
void BuildNewFloorLock(Scene& s, FloorManager& floors) {
    // The labels stand at x 6, in line with the slot's buy and watch buttons, with the requirement
    // above the price. Neither has a text yet; NewFloorLock holds them.
    Transform* slot = floors.EmptyFloor.Get();
    if (!slot) return;
    const Color ink = Color::Hex(0x33691e);
    auto& lock = slot->GetGameObject().AddComponent<NewFloorLock>();
    lock.Needs = &Label(Object(s, "NewFloorNeeds", slot, {6, 0.5f, 1.2f}), 1.0f, ink, Color(0, 0, 0, 0));
    lock.Price = &Label(Object(s, "NewFloorLockedPrice", slot, {6, 0.5f, -0.4f}), 1.3f, ink, Color(0, 0, 0, 0));
}

// What was bought answers: the floor or the depot pulses, a new floor gets confetti and
// is scrolled into view with the slot below it, and the balance counts up to a new sum.
void BuildPurchaseFeedback(Scene& s, GameSceneObjects& out, Transform& safe, GameObject& managers) {
    FloorManager* floors = out.floorManager.Get();
    if (Floor* floor = floors ? floors->FloorTemplate.Get() : nullptr) {
        // Put on the template, so that the floors made from it carry a pulse of their own.
        auto& pulse = floor->GetGameObject().AddComponent<PurchasePulse>();
        pulse.Area = art::FloorGround().bounds;
        pulse.SetSortingOrder(9);
    }
    if (Depot* depot = out.depot.Get()) {
        auto& pulse = depot->GetGameObject().AddComponent<PurchasePulse>();
        // A box centred on the depot: from -4.8 to 4.8 across and from -3.3 to 3.3 in depth. Order
        // 9 draws it over the depot (3) and under the labels (10).
        pulse.Area = {-4.8f, -3.3f, 9.6f, 6.6f};
        pulse.SetSortingOrder(9);
    }
    if (Transform* world = out.ground ? out.ground->GetTransform().Parent() : nullptr) {
        auto& confetti = Object(s, "Confetti", world, {}).AddComponent<engine::ParticleEmitter>();
        confetti.SetLook(&art::Confetti());
        // With the gravity of 14 below, a piece loses 18.2 of its upward speed in 1.3 seconds. One
        // shot straight up at 12 turns after about 0.86 seconds and falls; one at 22 is still
        // rising at 3.8 when it vanishes.
        confetti.SetStartLifetime(1.3f);
        confetti.SetStartSpeed(12, 22);
        confetti.SetDirection({0, 0, 1}, 180); // every way over the ground ...
        confetti.SetGravity({0, 0, -14});      // ... and falling down the screen
        confetti.SetStartSize(2.2f);
        // Taken from the celebration's own constant, so the emitter's room changes along with it.
        confetti.SetCapacity(NewFloorCelebration::kConfetti);
        confetti.SetSortingOrder(11);
        managers.AddComponent<NewFloorCelebration>().Confetti = &confetti;
    }
    // Camera and BottomBar are filled only if their objects exist. The depot button stands for the
    // whole bottom bar, whose three buttons share one height and position.
    auto& reveal = managers.AddComponent<NewFloorReveal>();
    if (GameObject* camera = out.camera.Get()) reveal.Camera = camera->GetComponent<CameraController>();
    if (Transform* bar = safe.Find("DepotButton")) reveal.BottomBar = bar->GetGameObject().GetComponent<engine::RectTransform>();
    // BalanceCountUp is added only where a MoneyView already is.
    if (Transform* money = safe.Find("MoneyText"))
        if (money->GetGameObject().GetComponent<MoneyView>()) money->GetGameObject().AddComponent<BalanceCountUp>();
}

} // namespace

// Needs the references in out to be filled first, so BuildGameScene calls it near its end. If the
// managers, the safe area or the popup layer can't be reached, it returns before adding anything.
void BuildComforts(Scene& s, GameSceneObjects& out) {
    // Objects are not active in the hierarchy before the scene loads: walk from the wired ones.
    Transform* managersT = out.gameController ? out.gameController->GetTransform().Parent() : nullptr;
    GameObject* managers = managersT ? &managersT->GetGameObject() : nullptr;
    Transform* safe = out.canvas ? out.canvas->GetTransform().Find("SafeArea") : nullptr;
    Transform* popups = out.canvas ? out.canvas->GetTransform().Find("Popups") : nullptr;
    if (!managers || !safe || !popups) return;

    Object(s, "GameOptions", &managers->GetTransform(), {}).AddComponent<GameOptions>();
    Object(s, "PlayStatistics", &managers->GetTransform(), {}).AddComponent<PlayStatistics>();
    Object(s, "Music", &managers->GetTransform(), {}).AddComponent<MusicPlayer>();
    auto& sounds = Object(s, "FeedbackSounds", &managers->GetTransform(), {}).AddComponent<FeedbackSounds>();
    sounds.Ground = out.ground;
    for (const char* name : {"LevelUpCollectButton", "OfflineClaimButton"})
        if (engine::Button* b = FindButton(*popups, name)) sounds.RewardButtons.push_back(b);

    BuildSettings(s, safe, popups);
    BuildSavePages(s, *popups, out);
    // Runs after BuildSettings and BuildSavePages: a popup or close button added later would get
    // neither a blocker nor a closer.
    BuildDismiss(*popups, out.adOverlayCanvas.Get());
    BuildLevelNumbers(s, *safe);
    BuildBoostBadge(s, *safe, *managers);
    BuildAwayAndPrestige(s, *safe, *popups, *managers);
    // out.canvas can be used without a check from here on: were it null, safe and popups would be
    // null too and the function would have returned.
    BuildRewardFeedback(s, out.canvas->GetTransform(), *safe, *popups, *managers);
    BuildFirstTimeHint(s, out.canvas->GetTransform(), *managers, out.ground.Get());
    BuildPurchaseFeedback(s, out, *safe, *managers);
    if (Depot* depot = out.depot.Get()) BuildDepotClarity(s, *depot, *popups);
    if (FloorManager* fm = out.floorManager.Get()) {
        BuildNewFloorLock(s, *fm);
        // The template is changed, not a floor in the world, so this has to happen before floors
        // are made from it.
        if (Floor* floor = fm->FloorTemplate.Get()) {
            BuildFloorRateHint(s, *floor);
            floor->GetGameObject().AddComponent<LabelStacker>();
        }
    }
    if (Transform* world = out.ground ? out.ground->GetTransform().Parent() : nullptr)
        if (Transform* sales = world->Find("IncomeView")) sales->GetGameObject().AddComponent<LabelStacker>();
}

} // namespace game
