/*
 * Builds one tween sequence per label in Awake and replays it each time the label is shown. Awake
 * finds which kind of text the object carries, draws the timings, and wraps alpha and position in
 * getters and setters so that the same tweens drive both kinds. OnEnable restarts the sequence,
 * its final callback deactivates the object, and OnDisable rewinds it for the next showing.
 * Without a text there is no sequence and both hooks do nothing.
 */
#include "game/ui/IncomeTextAnimation.h"

#include "engine/loop/Engine.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameOptions.h"

namespace game {

IncomeTextAnimation::~IncomeTextAnimation() = default;

void IncomeTextAnimation::Awake() {
    engine::Text* uiText = GetComponent<engine::Text>();
    engine::TextMesh* worldText = uiText ? nullptr : GetComponent<engine::TextMesh>();
    if (!uiText && !worldText) return; // nothing to animate: the label is never hidden by itself

    engine::Random& random = GetEngine().GetRandom();
    const float r1 = random.Range(-0.05f, 0.05f);
    float r2, r3;
    // A UI text scales y while a world label shifts it by up to a third: with y = 5 the rise is
    // 4.25 to 5.75 for the first and about 3.33 to 6.67 for the second.
    if (uiText) {
        r2 = random.Range(0.85f, 1.15f);
        r3 = random.Range(-0.25f, 0.25f);
        m_rise = y * r2;
    } else {
        r2 = random.Range(-y / 3, y / 3);
        r3 = random.Range(-0.15f, 0.15f);
        m_rise = y + r2;
    }
    // The fade-in lasts 0.15 to 0.25 s; the rise lasts 0.55 to 1.05 s for a UI text and 0.65 to
    // 0.95 s for a world label.
    m_fadeIn = 0.2f + r1;
    m_riseDuration = 0.8f + r3;

    engine::FloatTween::Getter getAlpha;
    engine::FloatTween::Setter setAlpha;
    engine::RelativeMoveTween::Getter getPosition;
    engine::RelativeMoveTween::Setter setPosition;
    if (uiText) {
        // The closures hold a Ref and test it on each call, so a tween that outlives the text
        // reads 0 and writes nothing.
        engine::Ref<engine::Text> text(uiText);
        getAlpha = [text] { return text ? text->Alpha() : 0.0f; };
        setAlpha = [text](float a) {
            if (text) text->SetAlpha(a);
        };
    } else {
        engine::Ref<engine::TextMesh> text(worldText);
        getAlpha = [text] { return text ? text->Alpha() : 0.0f; };
        setAlpha = [text](float a) {
            if (text) text->SetAlpha(a);
        };
    }
    // A UI text without a RectTransform falls through to the transform's local position, as a
    // world label does.
    if (engine::RectTransform* rect = uiText ? GetComponent<engine::RectTransform>() : nullptr) {
        // An interface element's local position is its anchored position.
        engine::Ref<engine::RectTransform> r(rect);
        getPosition = [r] {
            return r ? engine::Vec3{r->anchoredPosition.x, r->anchoredPosition.y, 0} : engine::Vec3{};
        };
        // With less motion the label stays where it appeared and only fades.
        setPosition = [r](engine::Vec3 p) {
            if (r && !GameOptions::MotionReduced()) r->anchoredPosition = {p.x, p.y};
        };
    } else {
        engine::Ref<engine::Transform> t(GetTransform());
        getPosition = [t] { return t ? t->LocalPosition() : engine::Vec3{}; };
        setPosition = [t](engine::Vec3 p) {
            if (t && !GameOptions::MotionReduced()) t->SetLocalPosition(p);
        };
    }

    const float builtAlpha = getAlpha();
    m_sequence = std::make_unique<engine::Sequence>();
    // The fade-in returns to the alpha the label has now.
    auto fadeIn = std::make_unique<engine::FloatTween>(getAlpha, setAlpha, builtAlpha, m_fadeIn);
    fadeIn->From(0);
    m_sequence->Insert(0, std::move(fadeIn));
    auto rise = std::make_unique<engine::RelativeMoveTween>(getPosition, setPosition,
                                                            engine::Vec3{0, m_rise, 0}, m_riseDuration);
    rise->SetEase(engine::Ease::OutCubic);
    m_sequence->Insert(0, std::move(rise));
    // The fade-out ends at 0.65 + 0.3 = 0.95 s, so the tail of a UI rise lasting up to 1.05 s is
    // already invisible.
    m_sequence->Insert(0.65f, std::make_unique<engine::FloatTween>(getAlpha, setAlpha, 0.0f, 0.3f));
    engine::Ref<engine::GameObject> self(GetGameObject());
    m_sequence->AppendCallback([self] {
        if (self) self->SetActive(false);
    });
    m_sequence->SetLink(GetGameObject());
    // The manager is handed a reference; m_sequence keeps the ownership.
    GetEngine().Tweens().Register(*m_sequence);
}

void IncomeTextAnimation::OnEnable() {
    if (m_sequence) m_sequence->Restart();
}

void IncomeTextAnimation::OnDisable() {
    if (m_sequence) m_sequence->Rewind();
}

} // namespace game
