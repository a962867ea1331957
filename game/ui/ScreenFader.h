// The dim layer behind the popups: the popups' parent object with a full-screen image.
// Show() activates the layer and fades it in; Hide() hides it (and every popup) at once.
#pragma once

#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"

#include <memory>

namespace game {

class ScreenFader : public engine::Behaviour<ScreenFader> {
public:
    ScreenFader() = default;
    // A copy builds its own show animation on its first Show().
    ScreenFader(const ScreenFader& o) : Behaviour(o) {}

    void Show();
    void Hide();

private:
    // Built on the first Show() and replayed from its beginning on every later one.
    std::unique_ptr<engine::Sequence> m_showSeq;
};

} // namespace game
