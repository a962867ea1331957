/*
 * Shows the achievements as a scrolling grid that can be switched on over a page of statistics,
 * and keeps the earned count on that page's texts. A fixed set of cells is reused: UpdateCells
 * works out from the scroller's first row which achievement each cell stands for, and Fill writes
 * it in. Scrolling and opening refresh the cells at once, and Update does so about once a second
 * while the grid is showing. Earned flags and values come from the tracker; nothing is stored
 * here.
 */
#include "game/ui/AchievementsGrid.h"

#include "engine/loop/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/core/BigNumbers.h"
#include "game/production/TouchSpeedup.h"
#include "game/scene/AchievementToast.h"
#include "game/ui/AchievementTracker.h"
#include "game/ui/ListScroller.h"

#include <algorithm>

namespace game {

namespace {

const engine::Color kEarnedBack = engine::Color::Hex(0xffe082);
const engine::Color kLockedBack = engine::Color::Hex(0xd7ccc8);
const engine::Color kEarnedPicture = engine::Color::White();
const engine::Color kLockedPicture(0.35f, 0.3f, 0.28f, 0.55f);
const engine::Color kEarnedBar = engine::Color::Hex(0xef6c00);
const engine::Color kLockedBar = engine::Color::Hex(0x8d6e63);

std::string_view UnitOf(Measure m) {
    switch (m) {
    case Measure::FloorsOwned: return "floors";
    case Measure::FloorLevel:
    case Measure::DepotLevel:
    case Measure::PlayerLevel: return "levels";
    case Measure::EggsSold: return "eggs";
    // Money has no unit word because ProgressText puts a dollar sign before its amounts.
    case Measure::MoneyEarned: return "";
    case Measure::Prestiges: return "restarts";
    case Measure::SuperEggs: return "super eggs";
    case Measure::Videos: return "videos";
    case Measure::Taps: return "taps";
    case Measure::DaysPlayed: return "days";
    }
    return "";
}

} // namespace

void AchievementsGrid::Remap(const engine::CloneMap& map) {
    map(Tracker, Scroller, Grid, ShowButton, HideButton, ShowText, Summary);
    for (Cell& c : Cells) map(c.Root, c.Back, c.Picture, c.Bar, c.Name, c.Description, c.Progress);
}

void AchievementsGrid::Awake() {
    if (ShowButton) Subscriptions() += ShowButton->OnClick.Subscribe([this] { Show(true); });
    if (HideButton) Subscriptions() += HideButton->OnClick.Subscribe([this] { Show(false); });
    if (ListScroller* scroller = Scroller.Get()) {
        // Rounds up so that a part-filled last row is counted: with 4 columns, 10 achievements
        // give (10 + 3) / 4 = 3 rows.
        const int rows = static_cast<int>((AllAchievements().size() + kColumns - 1) / kColumns);
        scroller->SetRows(rows, true);
        Subscriptions() += scroller->Scrolled.Subscribe([this] { UpdateCells(); });
    }
}

void AchievementsGrid::OnEnable() {
    // No count equals -1, so the texts are written again each time the page is enabled.
    m_earnedShown = -1;
    UpdateCount();
}

void AchievementsGrid::OnDisable() {
    // The statistics page opens on its figures.
    if (Grid) Grid->SetActive(false);
}

bool AchievementsGrid::Showing() const { return Grid && Grid->ActiveSelf(); }

void AchievementsGrid::Show(bool grid) {
    if (engine::GameObject* g = Grid.Get()) g->SetActive(grid);
    if (grid) {
        if (ListScroller* scroller = Scroller.Get()) scroller->SetRows(scroller->Rows(), true);
        // Fills the cells right away; otherwise they would keep their old contents until the next
        // refresh in Update.
        UpdateCells();
    }
    UpdateCount();
}

void AchievementsGrid::Update() {
    // Unscaled time keeps the refresh going while game time is slowed or stopped.
    m_sinceRefresh += GetEngine().GetTime().UnscaledDeltaTime();
    if (m_sinceRefresh < 1) return;
    m_sinceRefresh = 0;
    UpdateCount();
    if (Showing()) UpdateCells();
}

void AchievementsGrid::UpdateCount() {
    const AchievementTracker* tracker = Tracker.Get();
    if (!tracker) return;
    const auto all = AllAchievements();
    const int earned = static_cast<int>(std::count_if(all.begin(), all.end(), [&](const Achievement& a) {
        return tracker->Earned(a);
    }));
    // Texts are rebuilt only on a change, which makes the call from Update cheap on most
    // refreshes.
    if (earned == m_earnedShown) return; // the texts change only with the count
    m_earnedShown = earned;
    const std::string count = std::to_string(earned) + " / " + std::to_string(all.size());
    if (ShowText) ShowText->SetText("ACHIEVEMENTS " + count);
    if (Summary) Summary->SetText(count + " earned");
}

void AchievementsGrid::UpdateCells() {
    const auto all = AllAchievements();
    const int first = Scroller ? Scroller->First() : 0;
    for (std::size_t i = 0; i < Cells.size(); ++i) {
        // Cells run row by row from the first visible row: with 3 columns, first row 2 and cell 4,
        // the index is 2 * 3 + 4 = 10.
        const std::size_t index = static_cast<std::size_t>(first) * kColumns + i;
        Cell& cell = Cells[i];
        // Hides the cells past the last achievement, so a short final row leaves gaps instead of
        // stale entries.
        if (engine::GameObject* root = cell.Root.Get()) root->SetActive(index < all.size());
        if (index < all.size()) Fill(cell, all[index]);
    }
}

void AchievementsGrid::Fill(Cell& cell, const Achievement& a) {
    const AchievementTracker* tracker = Tracker.Get();
    // Without a tracker every achievement is drawn as locked, with a value of 0.
    const bool earned = tracker && tracker->Earned(a);
    const double value = tracker ? tracker->Value(a.measure) : 0;
    if (cell.Back) cell.Back->SetColor(earned ? kEarnedBack : kLockedBack);
    if (cell.Picture) {
        cell.Picture->SetPicture(a.picture);
        cell.Picture->SetColor(earned ? kEarnedPicture : kLockedPicture);
    }
    if (cell.Bar) {
        // An earned bar is full whatever the value is now, since a live measure may have fallen
        // below the target since it was earned.
        cell.Bar->SetFillAmount(earned ? 1.0f : Progress(a, value));
        cell.Bar->SetColor(earned ? kEarnedBar : kLockedBar);
    }
    if (cell.Name) cell.Name->SetText(a.name);
    if (cell.Description) cell.Description->SetText(a.description);
    if (cell.Progress) cell.Progress->SetText(ProgressText(a, value, earned));
}

std::string AchievementsGrid::ProgressText(const Achievement& a, double value, bool earned) {
    if (earned) return "Earned";
    // The value can pass the target before the next check marks it earned; 12 of 10 is then shown
    // as 10 of 10. The target must not be negative, as clamp needs its bounds in order.
    const double shown = std::clamp(value, 0.0, a.target);
    if (a.measure == Measure::MoneyEarned)
        return "$" + BigNumbers::Get(shown, 1000) + " / $" + BigNumbers::Get(a.target, 1000);
    std::string text = BigNumbers::Get(shown, 1000) + " / " + BigNumbers::Get(a.target, 1000);
    if (const std::string_view unit = UnitOf(a.measure); !unit.empty()) text.append(" ").append(unit);
    return text;
}

} // namespace game
