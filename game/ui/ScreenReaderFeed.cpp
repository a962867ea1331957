/*
 * Walks the scene tree to build the title, texts and buttons a screen reader can offer, and turns
 * the reader's press back into a pointer tap. The constructor hooks the presses and the frame
 * tick, Attach points the feed at a session, and Update then runs the tap's release and two
 * timers. UpdateView gathers into m_seen through Collect and copies the result to m_shown and
 * m_pressable only when it differs, so the index OnPress receives counts into the list last shown.
 */
#include "game/ui/ScreenReaderFeed.h"

#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/scene/GameScene.h"
#include "game/ui/UIPopup.h"

namespace game {

namespace {

constexpr std::string_view kMainTitle = "Egg Tower";

// Writes `text` into the n-th slot of `slots` (reusing its memory) and counts it.
void Put(std::vector<std::string>& slots, std::size_t& n, std::string_view text) {
    // Slots past n can still hold text from an earlier, longer look, so the count, not
    // slots.size(), tells how many are valid.
    if (n < slots.size()) slots[n].assign(text);
    else slots.emplace_back(text);
    ++n;
}

// A name as words for a control without a caption: "SettingsButton" -> "Settings".
void NameAsWords(std::string& out, std::string_view name) {
    if (name.ends_with("Button")) name.remove_suffix(6);
    out.clear();
    for (std::size_t i = 0; i < name.size(); ++i) {
        // A space goes only between a small letter and a capital: "SoundFXButton" gives "Sound
        // FX", while digits and runs of capitals stay joined.
        if (i > 0 && name[i] >= 'A' && name[i] <= 'Z' && name[i - 1] >= 'a' && name[i - 1] <= 'z') out += ' ';
        out += name[i];
    }
}

// The captions under a control, joined by spaces ("UPGRADE $1,200").
void CaptionOf(std::string& out, const engine::Transform& t) {
    // Appends without clearing, so Collect can put a row's caption in front first.
    if (const auto* text = t.GetGameObject().GetComponent<engine::Text>(); text && !text->GetText().empty()) {
        if (!out.empty()) out += ' ';
        out += text->GetText();
    }
    // Goes depth first in child order and skips inactive branches, so hidden captions are not read
    // out.
    for (const engine::Transform* child : t.Children())
        if (child->GetGameObject().ActiveInHierarchy()) CaptionOf(out, *child);
}

} // namespace

ScreenReaderFeed::ScreenReaderFeed(engine::Engine& engine, engine::ScreenReader& reader)
    : m_engine(engine), m_reader(reader) {
    m_reader.SetOnPress([this](int index) { OnPress(index); });
    m_ticks = engine.EveryUpdate().Subscribe([this](float) { Update(); });
}

void ScreenReaderFeed::Attach(const GameSceneObjects& objects) {
    m_canvas = objects.canvas;
    engine::Transform* money = objects.canvas ? objects.canvas->GetTransform().Find("MoneyText") : nullptr;
    m_money = money ? &money->GetGameObject() : nullptr;
    m_announcedPopup = nullptr;
    m_balance.clear();
    // Both timers start full, so the first Update after attaching looks at the balance and the
    // view without waiting.
    m_sinceBalance = kBalanceEverySeconds;
    m_sinceView = kViewEverySeconds;
    m_tapFrames = 0;
}

void ScreenReaderFeed::Update() {
    // OnPress sets the count to 6, so the sixth Update after it lifts the finger, at the same
    // point where it went down.
    if (m_tapFrames > 0 && --m_tapFrames == 0) m_engine.GetInput().PointerUp(kPointerId, m_tapAt);
    const float dt = m_engine.GetTime().UnscaledDeltaTime();
    // The timer restarts from zero, so one long frame causes one look and not several to catch up.
    // Unscaled time keeps it independent of the game's time scale.
    if ((m_sinceBalance += dt) >= kBalanceEverySeconds) {
        m_sinceBalance = 0;
        UpdateBalance();
    }
    if ((m_sinceView += dt) >= kViewEverySeconds) {
        m_sinceView = 0;
        UpdateView();
    }
}

void ScreenReaderFeed::UpdateBalance() {
    const engine::GameObject* money = m_money.Get();
    const auto* text = money ? money->GetComponent<engine::Text>() : nullptr;
    // Compares with the last balance announced, so a value that changes and returns between two
    // looks is not said again.
    if (!text || text->GetText().empty() || text->GetText() == m_balance) return;
    m_balance = text->GetText();
    m_said.assign("Balance: ");
    m_said += m_balance;
    m_reader.Announce(m_said);
}

// Visits the tree depth first. inButton is true below a control: texts and controls there get no
// entry of their own, because CaptionOf has already put the texts into the control's label.
void ScreenReaderFeed::Collect(engine::Transform& t, bool inButton) {
    engine::GameObject& go = t.GetGameObject();
    if (!go.ActiveInHierarchy()) return;
    const auto* button = go.GetComponent<engine::Button>();
    const auto* toggle = go.GetComponent<engine::Toggle>();
    if ((button || toggle) && !inButton) {
        std::string label;
        // Takes over the slot's old string for its memory, hence the clear that follows; the
        // finished label is moved back into the same slot below.
        if (m_buttonCount < m_seen.buttons.size()) label.swap(m_seen.buttons[m_buttonCount].label);
        label.clear();
        // A row's caption beside its button ("SoundCaption" by "SoundButton") says what it is for.
        std::string_view row = go.Name();
        if (row.ends_with("Button") && t.Parent()) {
            row.remove_suffix(6);
            // m_titleName is only scratch here: UpdateView has finished its own lookup with it
            // before it calls Collect.
            m_titleName.assign(row);
            m_titleName += "Caption";
            const engine::Transform* caption = t.Parent()->Find(m_titleName);
            const auto* text = caption ? caption->GetGameObject().GetComponent<engine::Text>() : nullptr;
            if (text && !text->GetText().empty() && caption->GetGameObject().ActiveInHierarchy()) {
                // With the caption "Sound" and the text "ON" inside the button, the label becomes
                // "Sound:" here and "Sound: ON" after CaptionOf.
                label.assign(text->GetText());
                label += ':';
            }
        }
        CaptionOf(label, t);
        if (label == "X") label.assign("Close");
        // Has to come before the toggle's state is added, since after that the label is never
        // empty and the name would not be used.
        if (label.empty()) NameAsWords(label, go.Name());
        if (toggle) label += toggle->IsOn() ? ": on" : ": off";
        // On an object with both components the button decides; without a button the toggle is
        // known to exist.
        const bool enabled = button ? button->Interactable() : toggle->Interactable();
        if (m_buttonCount < m_seen.buttons.size()) m_seen.buttons[m_buttonCount] = {std::move(label), enabled};
        else m_seen.buttons.push_back({std::move(label), enabled});
        // Uses the same index as the label above, so the n-th object is the one the n-th label
        // describes. These raw pointers are meant for the current look only.
        if (m_buttonCount < m_seenButtons.size()) m_seenButtons[m_buttonCount] = &go;
        else m_seenButtons.push_back(&go);
        ++m_buttonCount;
        inButton = true;
    }
    // The popup's title is already in the view's title, so it is not repeated among the lines.
    if (!inButton && &go != m_titleObject)
        if (const auto* text = go.GetComponent<engine::Text>(); text && !text->GetText().empty())
            Put(m_seen.lines, m_lineCount, text->GetText());
    for (engine::Transform* child : t.Children()) Collect(*child, inButton);
}

void ScreenReaderFeed::UpdateView() {
    UIPopup* popup = UIPopup::CurrentOpen();
    engine::GameObject* root = popup ? &popup->GetGameObject() : m_canvas.Get();
    // Only the counts are reset; the vectors keep their strings for reuse. With neither a popup
    // nor a canvas the counts stay 0 and the view is empty.
    m_lineCount = m_buttonCount = 0;
    m_titleObject = nullptr;
    m_seen.title.clear();
    if (popup) {
        // A popup's title is its object's "...Title" text; without one, its name in words.
        m_titleName.assign(root->Name());
        m_titleName += "Title";
        const engine::Transform* found = root->GetTransform().Find(m_titleName);
        const auto* text = found ? found->GetGameObject().GetComponent<engine::Text>() : nullptr;
        if (text && !text->GetText().empty()) {
            m_titleObject = &found->GetGameObject();
            m_seen.title.assign(text->GetText());
        } else {
            // For example, "SettingsPopup" becomes "Settings Popup".
            NameAsWords(m_seen.title, root->Name());
        }
    } else if (root) {
        m_seen.title.assign(kMainTitle);
    }
    // With no popup the main screen offers its buttons only: the balance is announced.
    if (root) Collect(root->GetTransform(), false);
    // Collect gathers texts along with buttons, so the main screen's lines are dropped by setting
    // their count back to 0.
    if (!popup) m_lineCount = 0;

    // The sizes are compared first: std::equal walks the shown lists, and equal counts guarantee
    // that m_seen has at least as many valid entries.
    const bool same = m_seen.title == m_shown.title && m_lineCount == m_shown.lines.size() &&
                      m_buttonCount == m_shown.buttons.size() &&
                      std::equal(m_shown.lines.begin(), m_shown.lines.end(), m_seen.lines.begin()) &&
                      std::equal(m_shown.buttons.begin(), m_shown.buttons.end(), m_seen.buttons.begin());
    if (!same) {
        m_shown.title = m_seen.title;
        // Copies just the counted front part, since leftovers of a longer look may follow it.
        m_shown.lines.assign(m_seen.lines.begin(), m_seen.lines.begin() + static_cast<std::ptrdiff_t>(m_lineCount));
        m_shown.buttons.assign(m_seen.buttons.begin(),
                               m_seen.buttons.begin() + static_cast<std::ptrdiff_t>(m_buttonCount));
        // Turns the raw pointers into Refs, because a press can come long after this look; OnPress
        // tests each for null.
        m_pressable.assign(m_seenButtons.begin(), m_seenButtons.begin() + static_cast<std::ptrdiff_t>(m_buttonCount));
        m_reader.Show(m_shown);
    }
    // The popup that opened is said at once; its buttons are in the view.
    engine::GameObject* opened = popup ? root : nullptr;
    // Comes after the view's update, so m_shown.title is already the new popup's. A look that
    // finds no popup clears the reference, and the same popup is then announced again when it
    // reopens.
    if (opened != m_announcedPopup.Get()) {
        m_announcedPopup = opened;
        if (opened) m_reader.Announce(m_shown.title);
    }
}

void ScreenReaderFeed::OnPress(int index) {
    // A press during a tap under way is dropped, since one pointer id and one m_tapAt serve a
    // single tap at a time.
    if (index < 0 || static_cast<std::size_t>(index) >= m_pressable.size() || m_tapFrames > 0) return;
    engine::GameObject* go = m_pressable[static_cast<std::size_t>(index)].Get();
    const auto* rect = go && go->ActiveInHierarchy() ? go->GetComponent<engine::RectTransform>() : nullptr;
    if (!rect) return;
    // A tap on the button's centre in screen pixels, lifted a few frames later.
    const engine::Rect r = rect->CanvasRect();
    const float scale = rect->CanvasScale();
    // Canvas units times the scale give pixels: a centre of (200, 100) at scale 1.5 is tapped at
    // (300, 150).
    m_tapAt = {r.Center().x * scale, r.Center().y * scale};
    m_engine.GetInput().PointerDown(kPointerId, m_tapAt);
    m_tapFrames = kTapFrames;
}

} // namespace game
