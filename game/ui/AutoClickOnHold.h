// Makes a UI button repeat its click while it is held: from one second of holding
// on, at most once a frame whenever more than 0.05 s (real time) have gathered.
#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/Button.h"

namespace game {

class AutoClickOnHold : public engine::Behaviour<AutoClickOnHold> {
public:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::Button> m_btn;
    bool m_down = false;
    float m_holdTimeout = 0;
    float m_repeatTimeout = 0;
};

} // namespace game
