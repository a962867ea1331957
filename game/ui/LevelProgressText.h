// The numbers of the level bar: eggs sold so far and the total the next level needs,
// e.g. "120 / 300". Rewritten only when one of the two figures changes.
#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"

#include <string>

namespace game {

class LevelProgressText : public engine::Behaviour<LevelProgressText> {
public:
    engine::Ref<engine::Text> Text;

    void Remap(const engine::CloneMap& map) override { map(Text); }
    void Update() override;

    static std::string Caption(double sold, double needed);

private:
    double m_sold = -1;
    double m_needed = -1;
};

} // namespace game
