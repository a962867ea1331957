// The offline popup's line on the time away: "You were away 3h 05m.", and that income
// counts one day at most. Written each time the popup shows, from the crate's level.
#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"

#include <string>

namespace game {

class CrateFill;

class AwayTimeText : public engine::Behaviour<AwayTimeText> {
public:
    engine::Ref<CrateFill> Crate;
    engine::Ref<engine::Text> Text;

    void Remap(const engine::CloneMap& map) override;
    void OnEnable() override;

    // fill: the share of one day that was counted (1 = a day or more).
    static std::string Caption(float fill);
};

} // namespace game
