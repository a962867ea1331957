/*
 * Connects the popup's buttons to GameOptions and fills its options and statistics pages. A click
 * only changes the option; UpdateOptions redraws all the option buttons when GameOptions raises
 * OnChanged and when the popup opens, so captions come from the stored state. Statistics are
 * polled instead: read when their page is shown and about once a second while it stays active.
 * GameOptions, PlayStatistics and the scene references are tested for null before use.
 */
#include "game/ui/SettingsPopup.h"

#include "engine/scene/GameObject.h"
#include "game/core/BigNumbers.h"
#include "game/core/GameOptions.h"
#include "game/ui/DurationText.h"
#include "game/ui/PlayStatistics.h"

#include "engine/loop/Engine.h"


namespace game {

namespace {
const engine::Color kOn = engine::Color::Hex(0x43a047);
const engine::Color kOff = engine::Color::Hex(0x8d6e63);
const engine::Color kTabIdle = engine::Color::Hex(0xbcaaa4);
const engine::Color kTabShown = engine::Color::Hex(0xff8f00);

// With colouredByState false the button keeps the "on" colour, for buttons that choose between
// values and have no off state. A target graphic that is not an Image keeps its colour.
void Show(engine::Ref<engine::Button>& button, engine::Ref<engine::Text>& text, bool on, const char* onText,
          const char* offText, bool colouredByState = true) {
    if (engine::Text* t = text.Get()) t->SetText(on ? onText : offText);
    if (engine::Button* b = button.Get())
        if (auto* face = dynamic_cast<engine::Image*>(b->targetGraphic.Get()))
            face->SetColor(colouredByState && !on ? kOff : kOn);
}

void Colour(engine::Ref<engine::Button>& tab, bool shown) {
    if (engine::Button* b = tab.Get())
        if (auto* face = dynamic_cast<engine::Image*>(b->targetGraphic.Get()))
            face->SetColor(shown ? kTabShown : kTabIdle);
}

// A percentage without a case of its own reads "100%". The results are literals, so the pointer
// handed to Show stays valid.
const char* TextSizeLabel(int percent) {
    switch (percent) {
    case 125: return "125%";
    case 150: return "150%";
    case 175: return "175%";
    case 200: return "200%";
    default: return "100%";
    }
}

std::string Money(double v) {
    return "$" + BigNumbers::Get(v, 1000000);
}
} // namespace

// Lists each scene reference of the class, so one added to the header belongs here too.
void SettingsPopup::Remap(const engine::CloneMap& map) {
    map(SoundButton, MusicButton, BatteryButton, NotationButton, SoundText, MusicText, BatteryText, NotationText);
    map(TextSizeButton, TextSizeText, MotionButton, MotionText);
    map(OptionsTab, StatsTab, OptionsPage, StatsPage);
    map(PlayTimeText, EggsProducedText, EggsSoldText, EarningsText, PrestigesText, BestIncomeText);
}

void SettingsPopup::Awake() {
    // Skips a button the scene does not have, and keeps the subscription with the component's
    // others.
    auto on = [this](engine::Ref<engine::Button>& b, auto action) {
        if (engine::Button* button = b.Get()) Subscriptions() += button->OnClick.Subscribe(action);
    };
    on(SoundButton, [] {
        if (GameOptions* o = GameOptions::Instance()) o->SetSound(!o->Sound());
    });
    on(MusicButton, [] {
        if (GameOptions* o = GameOptions::Instance()) o->SetMusic(!o->Music());
    });
    on(BatteryButton, [] {
        if (GameOptions* o = GameOptions::Instance()) o->SetBatterySaver(!o->BatterySaver());
    });
    on(NotationButton, [] {
        // Flips between two notations; anything other than Suffixes goes back to Suffixes.
        if (GameOptions* o = GameOptions::Instance())
            o->SetNotation(o->Notation() == BigNumbers::Notation::Suffixes ? BigNumbers::Notation::Scientific
                                                                             : BigNumbers::Notation::Suffixes);
    });
    on(TextSizeButton, [] {
        if (GameOptions* o = GameOptions::Instance()) o->CycleTextScale();
    });
    on(MotionButton, [] {
        if (GameOptions* o = GameOptions::Instance()) o->SetReduceMotion(!o->ReduceMotion());
    });
    on(OptionsTab, [this] { ShowStats(false); });
    on(StatsTab, [this] { ShowStats(true); });
    // GameOptions has to exist by now for the buttons to follow its changes; the click handlers
    // look it up afresh each time.
    if (GameOptions* o = GameOptions::Instance()) Subscriptions() += o->OnChanged.Subscribe([this] { UpdateOptions(); });
}

void SettingsPopup::OnOpen() {
    // UIPopup::Open calls this before it activates the object, so the page and captions are set
    // before the popup appears.
    ShowStats(false);
    UpdateOptions();
}

// The two pages get opposite states, so one is shown at a time and its tab is highlighted.
void SettingsPopup::ShowStats(bool stats) {
    if (engine::GameObject* page = OptionsPage.Get()) page->SetActive(!stats);
    if (engine::GameObject* page = StatsPage.Get()) page->SetActive(stats);
    Colour(OptionsTab, !stats);
    Colour(StatsTab, stats);
    // Fills the page at once, without waiting for the next timed refresh in Update.
    if (stats) UpdateStats();
}

void SettingsPopup::UpdateOptions() {
    GameOptions* o = GameOptions::Instance();
    if (!o) return;
    Show(SoundButton, SoundText, o->Sound(), "ON", "OFF");
    Show(MusicButton, MusicText, o->Music(), "ON", "OFF");
    Show(BatteryButton, BatteryText, o->BatterySaver(), "ON", "OFF");
    // The caption is a sample number in the current notation, not an on/off state, hence no
    // colouring by state.
    Show(NotationButton, NotationText, o->Notation() == BigNumbers::Notation::Suffixes, "1.23M", "1.23e6", false);
    // Passing true always selects the size label, so the empty text is never used.
    Show(TextSizeButton, TextSizeText, true, TextSizeLabel(o->TextScalePercent()), "", false);
    Show(MotionButton, MotionText, o->ReduceMotion(), "ON", "OFF");
}

void SettingsPopup::Update() {
    // The figures move every frame; once a second is enough to watch them.
    m_sinceStats += GetEngine().GetTime().UnscaledDeltaTime();
    // The time keeps adding up while the page is hidden, so the first Update after a long wait
    // refreshes immediately. ActiveSelf is the flag ShowStats sets on the page.
    if (m_sinceStats < 1 || !StatsPage || !StatsPage->ActiveSelf()) return;
    m_sinceStats = 0;
    UpdateStats();
}

void SettingsPopup::UpdateStats() {
    PlayStatistics* st = PlayStatistics::Instance();
    if (!st) return;
    // Texts are set only when they differ (SetText compares), so a steady page costs no layout.
    if (PlayTimeText) PlayTimeText->SetText(DurationText(st->PlaySeconds));
    if (EggsProducedText) EggsProducedText->SetText(BigNumbers::Get(st->EggsProduced, 1000000));
    if (EggsSoldText) EggsSoldText->SetText(BigNumbers::Get(st->EggsSold, 1000000));
    if (EarningsText) EarningsText->SetText(Money(st->MoneyEarned));
    if (PrestigesText) PrestigesText->SetText(std::to_string(st->Prestiges));
    if (BestIncomeText) BestIncomeText->SetText(Money(st->BestIncomePerSecond) + "/s");
}

} // namespace game
