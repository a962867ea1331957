// The player's options: sound, music, battery saver, number notation, text size and
// reduced motion. Kept in the store under their own keys, applied to the engine's mix,
// the number formatter and the interface at creation and on every change. Reached
// through GameOptions::Instance().
#pragma once

#include "engine/reactive/Event.h"
#include "engine/scene/Component.h"
#include "game/core/BigNumbers.h"

namespace game {

class GameOptions : public engine::Behaviour<GameOptions> {
public:
    static GameOptions* Instance();
    static void ResetStatics() { m_instance.Reset(); }

    // Gain of the music channel when music is on: low in the mix, under the effects.
    static constexpr float kMusicGain = 0.35f;

    bool Sound() const { return m_sound; }
    bool Music() const { return m_music; }
    bool BatterySaver() const { return m_batterySaver; }
    BigNumbers::Notation Notation() const { return m_notation; }
    // Interface texts in percent of their size: 100 to 200 in steps of 25.
    static constexpr int kTextScaleMin = 100, kTextScaleMax = 200, kTextScaleStep = 25;
    int TextScalePercent() const { return m_textScale; }
    // Effects that only move to catch the eye (rising figures, confetti and tap bursts,
    // pulses, flying coins, spinning rays, bobbing markers and the hint's hand, the
    // balance counting up, the camera coasting or gliding) are left out or kept still.
    // Until the player chooses, it follows the system's setting.
    bool ReduceMotion() const { return m_reduceMotion; }
    // Reduced motion of the option in the current scene, false without one.
    static bool MotionReduced();
    void SetSound(bool on);
    void SetMusic(bool on);
    void SetBatterySaver(bool on);
    void SetNotation(BigNumbers::Notation notation);
    void SetTextScalePercent(int percent);
    // The next text size, back to the smallest after the largest.
    void CycleTextScale();
    void SetReduceMotion(bool on);

    // Raised after any option changed (the settings popup and the music refresh on it).
    engine::Event<> OnChanged;

    void Awake() override;
    void Update() override;

private:
    void Apply();

    static engine::Ref<GameOptions> m_instance;
    bool m_sound = true;
    bool m_music = true;
    bool m_batterySaver = true;
    BigNumbers::Notation m_notation = BigNumbers::Notation::Suffixes;
    int m_textScale = kTextScaleMin;
    bool m_reduceMotion = false;
    bool m_reduceMotionChosen = false; // else the system's setting is followed
};

} // namespace game
