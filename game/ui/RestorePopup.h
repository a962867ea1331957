// The backups kept beside the save, newest first: each with its kind, its time and the
// balance, floors, player level and super eggs read from the copy itself. Restoring one
// asks first; the progress played until then becomes a backup in turn (so the restore can
// be undone from this page), and the game starts again on the restored save between two
// frames. A damaged copy is listed as such and offered only when it still reads as a save.
#pragma once

#include "engine/scene/CloneMap.h"
#include "engine/store/SaveHistory.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/services/CloudSync.h"
#include "game/ui/UIPopup.h"

#include <optional>
#include <string>
#include <vector>

namespace game {

class ListScroller;

class RestorePopup : public engine::Behaviour<RestorePopup, UIPopup> {
public:
    struct Row {
        engine::Ref<engine::GameObject> Root;
        engine::Ref<engine::Text> Title, When, Figures;
        engine::Ref<engine::Button> Restore;
    };

    std::vector<Row> Rows;
    engine::Ref<ListScroller> Scroller;
    engine::Ref<engine::Text> Empty;
    engine::Ref<engine::GameObject> Confirm;
    engine::Ref<engine::Text> ConfirmText, ConfirmFigures;
    engine::Ref<engine::Button> ConfirmButton, CancelButton;

    void Remap(const engine::CloneMap& map) override;
    void Awake() override;
    void OnOpen() override;

    // One kept copy as the page shows it.
    struct Item {
        engine::SaveHistory::Entry entry;
        std::optional<SaveFigures> figures; // none: the copy does not read as a save
    };
    const std::vector<Item>& Items() const { return m_items; }

    // "Today 16:37 UTC" style texts of the page.
    static std::string KindText(engine::SaveHistory::Kind kind);
    static std::string WhenText(std::int64_t time, std::int64_t now);
    static std::string FiguresText(const SaveFigures& f);

private:
    void Reload();
    void UpdateRows();
    void OnRestore(std::size_t row);
    void OnConfirm();

    std::vector<Item> m_items;
    std::optional<std::size_t> m_chosen; // the item asked about
};

} // namespace game
