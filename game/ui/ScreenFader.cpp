#include "game/ui/ScreenFader.h"

#include "engine/loop/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Graphic.h"

namespace game {

namespace {
constexpr float kShownAlpha = 0.85f;
constexpr float kFadeDuration = 0.2f;

std::unique_ptr<engine::FloatTween> AlphaTween(engine::Image* image, float end) {
    engine::Ref<engine::Image> target(image);
    return std::make_unique<engine::FloatTween>([target] { return target ? target->Alpha() : 0.0f; },
                                                [target](float a) {
                                                    if (target) target->SetAlpha(a);
                                                },
                                                end, kFadeDuration);
}
} // namespace

void ScreenFader::Show() {
    if (!m_showSeq) {
        engine::GameObject* self = &GetGameObject();
        m_showSeq = std::make_unique<engine::Sequence>();
        m_showSeq->AppendCallback([self] { self->SetActive(true); });
        // The fade's start is read when the sequence first runs (the scene's alpha) and kept
        // for every replay.
        m_showSeq->Append(AlphaTween(GetComponent<engine::Image>(), kShownAlpha));
        m_showSeq->SetAutoKill(false);
        m_showSeq->Pause();
        // Owned here: it leaves the manager when this component is destroyed.
        GetEngine().Tweens().Register(*m_showSeq);
    }
    m_showSeq->Restart();
}

void ScreenFader::Hide() {
    auto* image = GetComponent<engine::Image>();
    // From 0.85 back to the alpha it has now; not visible, since the layer is hidden at once.
    auto fade = AlphaTween(image, image ? image->Alpha() : kShownAlpha);
    fade->FromTo(kShownAlpha);
    fade->SetLink(GetGameObject());
    GetEngine().Tweens().Play(std::move(fade));
    GetGameObject().SetActive(false);
}

} // namespace game
