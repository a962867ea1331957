/*
 * Lists the store's backups in a set of row widgets and restarts the game on the one the player
 * confirms. OnOpen reloads m_items, and UpdateRows lays the widgets over the items from the
 * scroller's first index, again on each scroll. A row's button leads to OnRestore, which fills in
 * the question and remembers the item in m_chosen; OnConfirm then hands that backup's name to
 * Services::Restart. m_chosen is an index into m_items, so OnOpen clears it before reloading.
 */
#include "game/ui/RestorePopup.h"

#include "engine/scene/GameObject.h"
#include "game/core/BigNumbers.h"
#include "game/core/GameController.h"
#include "game/core/Prefs.h"
#include "game/services/Services.h"
#include "game/ui/ListScroller.h"

#include <chrono>

namespace game {

void RestorePopup::Remap(const engine::CloneMap& map) {
    map(Scroller, Empty, Confirm, ConfirmText, ConfirmFigures, ConfirmButton, CancelButton);
    for (Row& r : Rows) map(r.Root, r.Title, r.When, r.Figures, r.Restore);
}

void RestorePopup::Awake() {
    // The closure keeps the widget's index and not an item, because scrolling changes which item a
    // widget shows.
    for (std::size_t i = 0; i < Rows.size(); ++i)
        if (engine::Button* b = Rows[i].Restore.Get()) Subscriptions() += b->OnClick.Subscribe([this, i] { OnRestore(i); });
    if (ConfirmButton) Subscriptions() += ConfirmButton->OnClick.Subscribe([this] { OnConfirm(); });
    if (CancelButton) Subscriptions() += CancelButton->OnClick.Subscribe([this] {
        m_chosen.reset();
        if (Confirm) Confirm->SetActive(false);
    });
    if (Scroller) Subscriptions() += Scroller->Scrolled.Subscribe([this] { UpdateRows(); });
}

void RestorePopup::OnOpen() {
    m_chosen.reset();
    if (Confirm) Confirm->SetActive(false);
    Reload();
}

void RestorePopup::Reload() {
    engine::PreferencesStore& store = Prefs();
    m_items.clear();
    for (engine::SaveHistory::Entry& entry : store.History().List()) {
        Item item{std::move(entry), std::nullopt};
        // A copy that cannot be fetched or parsed stays in the list without figures, and that is
        // what disables its restore button.
        if (const std::optional<std::string> bytes = store.History().Read(item.entry.name))
            if (const auto values = store.ReadCopy(*bytes)) item.figures = CloudSync::FiguresOf(*values);
        m_items.push_back(std::move(item));
    }
    // The row count goes in before UpdateRows, which asks the scroller for its first index.
    if (Scroller) Scroller->SetRows(static_cast<int>(m_items.size()), true);
    if (Empty) Empty->GetGameObject().SetActive(m_items.empty());
    UpdateRows();
}

void RestorePopup::UpdateRows() {
    const std::int64_t now = Prefs().WallClock();
    const std::size_t first = Scroller ? static_cast<std::size_t>(Scroller->First()) : 0;
    for (std::size_t i = 0; i < Rows.size(); ++i) {
        Row& row = Rows[i];
        // With the first index at 3, widget 0 shows item 3 and widget 2 shows item 5; widgets past
        // the end of the list are hidden.
        const std::size_t index = first + i;
        if (engine::GameObject* root = row.Root.Get()) root->SetActive(index < m_items.size());
        if (index >= m_items.size()) continue;
        const Item& item = m_items[index];
        const bool damaged = item.entry.kind == engine::SaveHistory::Kind::Damaged;
        if (row.Title) row.Title->SetText(KindText(item.entry.kind) + (damaged && item.figures ? " (still readable)" : ""));
        if (row.When) row.When->SetText(WhenText(item.entry.time, now));
        if (row.Figures)
            row.Figures->SetText(item.figures ? FiguresText(*item.figures) : std::string("Cannot be read: nothing to restore"));
        if (row.Restore) row.Restore->SetInteractable(item.figures.has_value());
    }
}

void RestorePopup::OnRestore(std::size_t row) {
    // The same mapping as in UpdateRows, so the tap reaches the item the widget shows.
    const std::size_t index = (Scroller ? static_cast<std::size_t>(Scroller->First()) : 0) + row;
    if (index >= m_items.size() || !m_items[index].figures) return;
    m_chosen = index;
    const Item& item = m_items[index];
    if (ConfirmText)
        ConfirmText->SetText("Restore the save of " + WhenText(item.entry.time, Prefs().WallClock()) + "?");
    if (ConfirmFigures) ConfirmFigures->SetText(FiguresText(*item.figures));
    if (Confirm) Confirm->SetActive(true);
}

void RestorePopup::OnConfirm() {
    if (!m_chosen || *m_chosen >= m_items.size()) return;
    // The closure below runs once the game is taken down, so it carries a copy of the name and the
    // store's pointer, and nothing of this popup.
    const std::string name = m_items[*m_chosen].entry.name;
    m_chosen.reset();
    if (GameController* gc = GameController::Instance()) gc->SaveNow();
    engine::PreferencesStore* store = &Prefs();
    // The game is taken down first and writes its last progress, which the restore then
    // keeps as a backup before it takes the chosen copy.
    const bool restarting = Services::Restart([store, name] {
        // Flushed only when the restore succeeded.
        if (store->RestoreBackup(name)) store->Flush();
    });
    // A refused restart leaves the popup open with this message in place of the question; m_chosen
    // is already empty, so pressing confirm again does nothing.
    if (!restarting && ConfirmText) {
        ConfirmText->SetText("This game cannot restore here.");
        return;
    }
    Close();
}

std::string RestorePopup::KindText(engine::SaveHistory::Kind kind) {
    switch (kind) {
    case engine::SaveHistory::Kind::Recent: return "Recent save";
    case engine::SaveHistory::Kind::Daily: return "Daily save";
    case engine::SaveHistory::Kind::Prestige: return "Before a prestige";
    case engine::SaveHistory::Kind::Damaged: return "Damaged copy";
    }
    return "Save";
}

// Both times are seconds since the Unix epoch. A time of 90000 with now at 97200 gives "1970-01-02
// 01:00 UTC, 2 h ago".
std::string RestorePopup::WhenText(std::int64_t time, std::int64_t now) {
    using namespace std::chrono;
    const sys_seconds at{seconds{time}};
    // Rounding down, not toward zero, keeps the time of day from going negative for times before
    // 1970.
    const sys_days day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss clock{at - day};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d UTC", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()));
    std::string out = text;
    const std::int64_t ago = now - time;
    // A copy dated ahead of the clock gets its date alone.
    if (ago < 0) return out;
    // Each division drops the remainder: 119 seconds is "1 min ago", and anything from 86400 up to
    // 172799 is "1 day ago".
    if (ago < 60) out += ", just now";
    else if (ago < 3600) out += ", " + std::to_string(ago / 60) + " min ago";
    else if (ago < 86400) out += ", " + std::to_string(ago / 3600) + " h ago";
    else out += ", " + std::to_string(ago / 86400) + (ago < 2 * 86400 ? " day ago" : " days ago");
    return out;
}

std::string RestorePopup::FiguresText(const SaveFigures& f) {
    return "$" + BigNumbers::Get(f.balance, 1000000) + "  ·  " + std::to_string(f.floors) +
           (f.floors == 1 ? " floor" : " floors") + "  ·  level " + std::to_string(f.level) + "  ·  " +
           BigNumbers::Get(f.superEggs, 1000000) + " super eggs";
}

} // namespace game
