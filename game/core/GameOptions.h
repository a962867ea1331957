// The player's options: sound, music, battery saver and number notation. Kept in the
// store under their own keys, applied to the engine's mix and the number formatter at
// creation and on every change. Reached through GameOptions::Instance().
#pragma once
// Private to game: only its own files include this header.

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
    void SetSound(bool on);
    void SetMusic(bool on);
    void SetBatterySaver(bool on);
    void SetNotation(BigNumbers::Notation notation);

    // Raised after any option changed (the settings popup and the music refresh on it).
    engine::Event<> OnChanged;

    void Awake() override;

private:
    void Apply();

    static engine::Ref<GameOptions> m_instance;
    bool m_sound = true;
    bool m_music = true;
    bool m_batterySaver = true;
    BigNumbers::Notation m_notation = BigNumbers::Notation::Suffixes;
};

} // namespace game
