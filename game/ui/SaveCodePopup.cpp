/*
 * Turns the store's saved form into a text code and takes such a code back in. CurrentCode saves
 * the game and then encodes; Read decodes a text, has the store parse it, and only then fills in
 * the preview and m_pending. OnReplace acts on m_pending alone, so opening, cancelling and
 * starting another read all clear it. The store adopts the bytes inside Services::Restart, not
 * while the popup is still at work.
 */
#include "game/ui/SaveCodePopup.h"

#include "engine/loop/Engine.h"
#include "engine/scene/Context.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/store/SaveCode.h"
#include "game/core/BigNumbers.h"
#include "game/core/GameController.h"
#include "game/core/Prefs.h"
#include "game/services/Services.h"

namespace game {

namespace {
const engine::Color kProblem = engine::Color::Hex(0xc62828);
const engine::Color kFine = engine::Color::Hex(0x2e7d32);

// The store's figures now, after the game has written its progress into it.
SaveFigures DeviceFigures() {
    // Without a controller the figures are those already in the store.
    if (GameController* gc = GameController::Instance()) gc->SaveNow();
    engine::PreferenceEntries entries;
    Prefs().ForEach([&](std::string_view key, const engine::PreferenceValue& value) { entries.emplace(key, value); });
    return CloudSync::FiguresOf(entries);
}
} // namespace

void SaveCodePopup::Remap(const engine::CloneMap& map) {
    map(CopyButton, PasteButton, ReplaceButton, CancelButton, CodeText, Status, Preview);
    for (Side* side : {&Device, &Code}) map(side->Balance, side->Floors, side->Level, side->SuperEggs);
}

void SaveCodePopup::Awake() {
    if (CopyButton) Subscriptions() += CopyButton->OnClick.Subscribe([this] { OnCopy(); });
    if (PasteButton) Subscriptions() += PasteButton->OnClick.Subscribe([this] { OnPaste(); });
    if (ReplaceButton) Subscriptions() += ReplaceButton->OnClick.Subscribe([this] { OnReplace(); });
    if (CancelButton) Subscriptions() += CancelButton->OnClick.Subscribe([this] {
        // With nothing pending, OnReplace returns at once.
        m_pending.reset();
        if (Preview) Preview->SetActive(false);
        SetStatus("Nothing was replaced.", false);
    });
}

void SaveCodePopup::OnOpen() {
    m_pending.reset();
    if (Preview) Preview->SetActive(false);
    if (CodeText) CodeText->SetText("");
    SetStatus("", false);
}

std::string SaveCodePopup::CurrentCode() {
    if (GameController* gc = GameController::Instance()) gc->SaveNow();
    return engine::SaveCode::Encode(Prefs().SavedForm());
}

void SaveCodePopup::OnCopy() {
    const std::string code = CurrentCode();
    // An empty code has to be caught before the shortening below, which counts 14 characters back
    // from the end.
    if (code.empty()) {
        SetStatus("This save is too large for a code.", true);
        return;
    }
    // The start and the end of it, so the player can tell it arrived whole.
    if (CodeText) CodeText->SetText(code.substr(0, 18) + " … " + code.substr(code.size() - 14));
    if (GetEngine().GetClipboard().Copy(code))
        SetStatus("Copied: " + std::to_string(code.size()) + " characters. Paste them on the other device.", false);
    else
        SetStatus("The clipboard refused the code.", true);
}

void SaveCodePopup::OnPaste() {
    // The popup may be gone when the answer comes, so the closure holds a reference it can test
    // instead of a bare this.
    engine::Ref<SaveCodePopup> self(this);
    engine::Context* session = &GetScene().GetContext();
    // A browser answers later, outside the frame: the popup reads it in its own session.
    GetEngine().GetClipboard().Paste([self, session](std::optional<std::string> text) {
        // Entered before self is tested, so the test and the reading both run in this session.
        engine::Context::Use use(*session);
        if (!self) return;
        if (!text) self->SetStatus("The clipboard cannot be read here.", true);
        else self->Read(*text);
    });
}

void SaveCodePopup::Read(std::string_view text) {
    // The earlier preview goes before the new text is judged, so a bad code cannot leave an older
    // one ready for REPLACE.
    m_pending.reset();
    if (Preview) Preview->SetActive(false);
    engine::SaveCode::Decoded decoded = engine::SaveCode::Decode(text);
    // Two separate checks: this one judges the text as a code, and ReadCopy below judges whether
    // its bytes hold a save.
    if (!decoded.bytes) {
        SetStatus(decoded.message, true);
        return;
    }
    std::string why;
    const std::optional<engine::PreferenceEntries> values = Prefs().ReadCopy(*decoded.bytes, &why);
    if (!values) {
        SetStatus("The code arrived whole, but its save cannot be read here (" + why + ").", true);
        return;
    }
    Show(Code, CloudSync::FiguresOf(*values));
    Show(Device, DeviceFigures());
    // Moved only now, after ReadCopy has used the bytes; from here on Previewing() is true.
    m_pending = std::move(*decoded.bytes);
    if (Preview) Preview->SetActive(true);
    SetStatus("Replace this device's progress with the code's?", false);
}

void SaveCodePopup::OnReplace() {
    if (!m_pending) return;
    engine::PreferencesStore* store = &Prefs();
    // The closure takes the bytes with it, so it needs nothing of this popup when it runs.
    const bool restarting = Services::Restart([store, bytes = std::move(*m_pending)] {
        if (store->Adopt(bytes)) store->Flush();
    });
    // Moving the string out leaves the optional still engaged, so it is cleared by hand. This also
    // happens when the restart is refused, and the code must then be pasted again.
    m_pending.reset();
    if (!restarting) {
        SetStatus("This game cannot take a code here.", true);
        return;
    }
    Close();
}

void SaveCodePopup::SetStatus(std::string_view text, bool problem) {
    if (!Status) return;
    Status->SetText(text);
    Status->SetColor(problem ? kProblem : kFine);
}

void SaveCodePopup::Show(const Side& side, const SaveFigures& f) {
    if (side.Balance) side.Balance->SetText("$" + BigNumbers::Get(f.balance, 1000000));
    if (side.Floors) side.Floors->SetText(std::to_string(f.floors) + (f.floors == 1 ? " floor" : " floors"));
    if (side.Level) side.Level->SetText("Level " + std::to_string(f.level));
    if (side.SuperEggs) side.SuperEggs->SetText(BigNumbers::Get(f.superEggs, 1000000) + " super eggs");
}

} // namespace game
