// A strip at the top of the screen that shows an achievement as it is earned: its picture,
// its name and its description, for a few seconds; achievements earned together follow
// one another. It takes no pointer input, and it waits while a popup is open.
#pragma once
// Private to game: only its own files include this header.

#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Graphic.h"
#include "game/core/Achievements.h"

#include <deque>

namespace game {

class AchievementToast : public engine::Behaviour<AchievementToast> {
public:
    static constexpr float kShowSeconds = 3.0f;

    engine::Ref<engine::GameObject> Strip;
    engine::Ref<engine::Image> Picture;
    engine::Ref<engine::Text> Name;
    engine::Ref<engine::Text> Description;

    void Remap(const engine::CloneMap& map) override { map(Strip, Picture, Name, Description); }
    void Start() override;
    void Update() override;

    void Show(const Achievement& a);
    // The achievement on show, or none.
    const Achievement* Showing() const { return m_showing; }

private:
    void ShowNext();

    std::deque<const Achievement*> m_waiting;
    const Achievement* m_showing = nullptr;
    float m_left = 0;
};

AchievementToast& BuildAchievementToast(engine::Scene& scene);

} // namespace game
