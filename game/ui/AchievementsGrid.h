// Every achievement in the statistics page, earned and still locked: its picture, name,
// description and progress ("12 / 30 floors"), two to a row, scrolled when they do not
// all fit. A button on the statistics page shows the grid over the figures, another
// brings the figures back; the shown cells are refreshed once a second.
#pragma once
// Private to game: only its own files include this header.

#include "engine/scene/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/core/Achievements.h"

#include <string>
#include <vector>

namespace game {

class AchievementTracker;
class ListScroller;

class AchievementsGrid : public engine::Behaviour<AchievementsGrid> {
public:
    static constexpr int kColumns = 2;

    struct Cell {
        engine::Ref<engine::GameObject> Root;
        engine::Ref<engine::Image> Back, Picture, Bar;
        engine::Ref<engine::Text> Name, Description, Progress; // the description wraps on two lines
    };

    engine::Ref<AchievementTracker> Tracker;
    engine::Ref<ListScroller> Scroller;
    engine::Ref<engine::GameObject> Grid; // shown over the figures
    engine::Ref<engine::Button> ShowButton, HideButton;
    engine::Ref<engine::Text> ShowText, Summary;
    std::vector<Cell> Cells; // kColumns × the scroller's visible rows

    void Remap(const engine::CloneMap& map) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void Show(bool grid);
    bool Showing() const;

    // "12 / 30 floors", "$1.2K / $1M", or "Earned".
    static std::string ProgressText(const Achievement& a, double value, bool earned);

private:
    void UpdateCells();
    void UpdateCount();
    void Fill(Cell& cell, const Achievement& a);

    float m_sinceRefresh = 0;
    int m_earnedShown = -1;
};

} // namespace game
