// What the boost gives, said twice: before the video a caption over the BOOST button
// ("×2 income for 5 min"), and while the boost runs a "×2" badge beside the balance.
#pragma once
// Private to game: only its own files include this header.

#include "engine/scene/Component.h"

namespace game {

class BoostBadge : public engine::Behaviour<BoostBadge> {
public:
    engine::Ref<engine::GameObject> Badge;   // beside the balance, shown while the boost runs
    engine::Ref<engine::GameObject> Caption; // over the button, shown while the button offers a video
    engine::Ref<engine::GameObject> Button;  // the BOOST button

    void Remap(const engine::CloneMap& map) override;
    void Update() override;
};

} // namespace game
