// Moves progress by hand as a text code: COPY puts this save's code on the clipboard;
// PASTE reads a code from it and either says what is wrong with it or shows what it holds
// (balance, floors, level, super eggs) beside this device's progress. Only REPLACE then
// takes it: the progress played until then becomes a backup, and the game starts again on
// the imported save between two frames.
#pragma once

#include "engine/scene/CloneMap.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/services/CloudSync.h"
#include "game/ui/UIPopup.h"

#include <optional>
#include <string>
#include <string_view>

namespace game {

class SaveCodePopup : public engine::Behaviour<SaveCodePopup, UIPopup> {
public:
    struct Side {
        engine::Ref<engine::Text> Balance, Floors, Level, SuperEggs;
    };

    engine::Ref<engine::Button> CopyButton, PasteButton, ReplaceButton, CancelButton;
    engine::Ref<engine::Text> CodeText, Status; // the status wraps on two lines
    engine::Ref<engine::GameObject> Preview; // the two saves side by side, with REPLACE
    Side Device, Code;

    void Remap(const engine::CloneMap& map) override;
    void Awake() override;
    void OnOpen() override;

    // This save's code (after saving the game's progress).
    static std::string CurrentCode();
    // Reads a code as PASTE does: the preview, or the message naming what is wrong.
    void Read(std::string_view text);
    bool Previewing() const { return m_pending.has_value(); }

private:
    void OnCopy();
    void OnPaste();
    void OnReplace();
    void SetStatus(std::string_view text, bool problem);
    static void Show(const Side& side, const SaveFigures& f);

    std::optional<std::string> m_pending; // the saved copy the code holds
};

} // namespace game
