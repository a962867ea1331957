// Scrolls a list that shows a few of its rows at a time: a drag over its area moves it a
// row for each row's height the finger travels, and the up and down buttons move it a
// page. The rows are a fixed set of slots that the owner fills from First() on.
#pragma once
// Private to game: only its own files include this header.

#include "engine/reactive/Event.h"
#include "engine/scene/Component.h"
#include "engine/ui/Button.h"

namespace game {

class ListScroller : public engine::Behaviour<ListScroller> {
public:
    engine::Ref<engine::Button> UpButton, DownButton;
    engine::Ref<engine::GameObject> Area; // takes the drags
    float RowHeight = 100;                // canvas units
    int Visible = 1;                      // rows shown at once

    engine::Event<> Scrolled;

    void Remap(const engine::CloneMap& map) override { map(UpButton, DownButton, Area); }
    void Awake() override;

    int First() const { return m_first; }
    int Rows() const { return m_rows; }
    // A list of `rows` rows, shown from the top again when `toTop`.
    void SetRows(int rows, bool toTop);
    void ScrollBy(int rows);

private:
    void UpdateButtons();

    int m_rows = 0;
    int m_first = 0;
    float m_dragged = 0; // screen pixels not yet turned into rows
};

} // namespace game
