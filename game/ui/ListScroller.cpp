/*
 * Holds the index of the first visible row and moves it in answer to buttons and drags, which all
 * end in ScrollBy. That clamps the index, refreshes the buttons and raises Scrolled, the owner's
 * cue to refill its slots from First(). SetRows changes the list's length without raising
 * Scrolled, so its caller has to refill the slots itself.
 */
#include "game/ui/ListScroller.h"

#include "engine/input/PointerEvents.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace game {

void ListScroller::Awake() {
    // A page is one row less than is visible, so a row stays in view as a landmark: with 5 visible
    // it moves 4. With 1 visible it still moves 1.
    if (UpButton) Subscriptions() += UpButton->OnClick.Subscribe([this] { ScrollBy(-std::max(1, Visible - 1)); });
    if (DownButton) Subscriptions() += DownButton->OnClick.Subscribe([this] { ScrollBy(std::max(1, Visible - 1)); });
    if (engine::GameObject* area = Area.Get()) {
        auto& events = engine::PointerEvents::On(*area);
        Subscriptions() += events.BeginDrag.Subscribe([this](const engine::PointerEventData&) { m_dragged = 0; });
        Subscriptions() += events.Drag.Subscribe([this](const engine::PointerEventData& e) {
            const engine::Canvas* canvas = GetGameObject().GetComponentInParent<engine::Canvas>();
            const float row = RowHeight * (canvas ? canvas->ScaleFactor() : 1.0f);
            // Screen y grows upwards: a finger moving up brings the later rows in.
            m_dragged += e.delta.y;
            // The cast cuts towards zero, so either direction needs a full row's travel. The
            // remainder is kept for the next event: 250 pixels at 100 a row scroll 2 rows and
            // leave 50.
            const int rows = static_cast<int>(m_dragged / row);
            if (rows == 0) return;
            m_dragged -= static_cast<float>(rows) * row;
            ScrollBy(rows);
        });
    }
    UpdateButtons();
}

void ListScroller::SetRows(int rows, bool toTop) {
    m_rows = std::max(0, rows);
    if (toTop) m_first = 0;
    // A list that shrank pulls the index back: 10 rows with 4 visible allow at most 6, and a list
    // shorter than the view allows only 0.
    m_first = std::clamp(m_first, 0, std::max(0, m_rows - Visible));
    UpdateButtons();
}

void ListScroller::ScrollBy(int rows) {
    const int first = std::clamp(m_first + rows, 0, std::max(0, m_rows - Visible));
    // At either end nothing moves, so listeners are not told.
    if (first == m_first) return;
    m_first = first;
    UpdateButtons();
    Scrolled.Raise();
}

void ListScroller::UpdateButtons() {
    const bool scrolls = m_rows > Visible;
    if (UpButton) {
        UpButton->GetGameObject().SetActive(scrolls);
        UpButton->SetInteractable(m_first > 0);
    }
    if (DownButton) {
        DownButton->GetGameObject().SetActive(scrolls);
        DownButton->SetInteractable(m_first + Visible < m_rows);
    }
}

} // namespace game
