// Lays out the top bar for the screen's shape: the balance over the level bar on a
// narrow (portrait) interface, side by side on a wide (landscape) one, on a backing
// that hides the world scrolling under them. Follows every change of the screen.
#pragma once
// Private to game: only its own files include this header.

#include "engine/scene/CloneMap.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"

namespace game {

class TopBarLayout : public engine::Behaviour<TopBarLayout> {
public:
    engine::Ref<engine::RectTransform> Backing;
    engine::Ref<engine::RectTransform> Balance;
    engine::Ref<engine::RectTransform> Level;
    // From this width of the interface (canvas units) on, the two share one row (with the
    // settings gear at its right end).
    float wideFrom = 1800;
    // How far the backing reaches above the safe area's top.
    static constexpr float kAboveSafeArea = 400;

    void Remap(const engine::CloneMap& map) override { map(Backing, Balance, Level); }
    void Start() override { Arrange(); }
    void Update() override;

private:
    void Arrange();
    float m_arrangedFor = -1;
};

} // namespace game
