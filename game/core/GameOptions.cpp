/*
 * Keeps the player's options and passes them to the sound mix, the number formatter and the text
 * scale. Awake reads the store once; afterwards each setter changes its field, writes the store
 * and calls Apply, which pushes the values out and raises OnChanged. Reduced motion follows the
 * system setting until the player chooses.
 */
#include "game/core/GameOptions.h"

#include "engine/loop/Engine.h"
#include "engine/scene/Scene.h"
#include "game/core/OptionKeys.h"
#include "game/core/Prefs.h"

#include <algorithm>

namespace game {

engine::Ref<GameOptions> GameOptions::m_instance;

// Looks the object up again whenever the reference is empty. The result is null without a current
// scene or an options object in it, so callers must check.
GameOptions* GameOptions::Instance() {
    if (!m_instance)
        if (engine::Scene* s = engine::Scene::Current()) m_instance = s->FindObjectOfType<GameOptions>();
    return m_instance.Get();
}

void GameOptions::Awake() {
    engine::PreferencesStore& store = Prefs();
    m_sound = store.GetBool(keys::OptSound, true);
    m_music = store.GetBool(keys::OptMusic, true);
    m_batterySaver = store.GetBool(keys::OptBatterySaver, true);
    // An unknown stored value (a newer notation, a damaged store) falls back to the suffixes.
    m_notation = store.GetInt(keys::OptNotation, 0) == 1 ? BigNumbers::Notation::Scientific
                                                          : BigNumbers::Notation::Suffixes;
    // Clamped on reading too, so a stored value outside the range cannot reach the text scale.
    m_textScale = std::clamp(store.GetInt(keys::OptTextScale, kTextScaleMin), kTextScaleMin, kTextScaleMax);
    // A bool that reads differently under two defaults was never written.
    m_reduceMotionChosen = store.GetBool(keys::OptReduceMotion, false) == store.GetBool(keys::OptReduceMotion, true);
    // The system's value is used but not stored, since writing it would count as the player's
    // choice at the next start.
    m_reduceMotion = m_reduceMotionChosen ? store.GetBool(keys::OptReduceMotion, false)
                                          : GetEngine().App().prefersReducedMotion;
    Apply();
}

void GameOptions::Update() {
    // The browser tells of a changed system setting at any time.
    if (!m_reduceMotionChosen && m_reduceMotion != GetEngine().App().prefersReducedMotion) {
        // Reached only on a difference, so OnChanged is not raised on every frame.
        m_reduceMotion = GetEngine().App().prefersReducedMotion;
        Apply();
    }
}

bool GameOptions::MotionReduced() {
    GameOptions* o = Instance();
    return o && o->ReduceMotion();
}

// OnChanged comes last, when the new values are in force. It is raised even if nothing changed, so
// a handler that calls a setter would re-enter this method.
void GameOptions::Apply() {
    engine::AudioMix& mix = GetEngine().Mix();
    mix.effects = m_sound ? 1.0f : 0.0f;
    mix.music = m_music ? kMusicGain : 0.0f;
    BigNumbers::SetNotation(m_notation);
    GetEngine().App().textScale = static_cast<float>(m_textScale) / 100.0f;
    OnChanged.Raise();
}

void GameOptions::SetSound(bool on) {
    m_sound = on;
    Prefs().SetBool(keys::OptSound, on);
    Apply();
}

void GameOptions::SetMusic(bool on) {
    m_music = on;
    Prefs().SetBool(keys::OptMusic, on);
    Apply();
}

void GameOptions::SetBatterySaver(bool on) {
    m_batterySaver = on;
    Prefs().SetBool(keys::OptBatterySaver, on);
    Apply();
}

void GameOptions::SetNotation(BigNumbers::Notation notation) {
    m_notation = notation;
    // These numbers must match the test in Awake, where 1 means scientific.
    Prefs().SetInt(keys::OptNotation, notation == BigNumbers::Notation::Scientific ? 1 : 0);
    Apply();
}

void GameOptions::SetTextScalePercent(int percent) {
    m_textScale = std::clamp(percent, kTextScaleMin, kTextScaleMax);
    // Stores the clamped value, not the requested one.
    Prefs().SetInt(keys::OptTextScale, m_textScale);
    Apply();
}

void GameOptions::CycleTextScale() {
    // At the maximum it wraps to the minimum; a step past the maximum is clamped and lands on it
    // first.
    SetTextScalePercent(m_textScale >= kTextScaleMax ? kTextScaleMin : m_textScale + kTextScaleStep);
}

void GameOptions::SetReduceMotion(bool on) {
    m_reduceMotion = on;
    // From here on Update ignores the system setting, and the written key keeps it so after a
    // restart.
    m_reduceMotionChosen = true;
    Prefs().SetBool(keys::OptReduceMotion, on);
    Apply();
}

} // namespace game
