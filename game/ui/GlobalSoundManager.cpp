#include "game/ui/GlobalSoundManager.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <string>

namespace game {

engine::Ref<GlobalSoundManager> GlobalSoundManager::m_instance;
std::vector<engine::Ref<engine::AudioSource>> GlobalSoundManager::m_sourcePool;

void GlobalSoundManager::ResetStatics() {
    m_instance.Reset();
    m_sourcePool.clear();
}

void GlobalSoundManager::Awake() {
    // The first manager stays for the whole session; any later one removes itself.
    if (!m_instance)
        m_instance = this;
    else
        GetScene().Destroy(GetGameObject());
}

void GlobalSoundManager::PlaySound(const engine::AudioClip& sound, float volume, float pitch) {
    GlobalSoundManager* manager = m_instance.Get();
    if (!manager) return;
    engine::AudioSource* source = nullptr;
    // Names are compared, not identities: two clips of the same name share a source.
    for (const auto& ref : m_sourcePool)
        if (engine::AudioSource* s = ref.Get(); s && s->Clip() && s->Clip()->name == sound.name) {
            source = s;
            break;
        }
    if (!source) {
        engine::GameObject& go =
            manager->GetScene().CreateObject("AudioSource:" + sound.name, &manager->GetTransform());
        source = &go.AddComponent<engine::AudioSource>();
        source->SetClip(&sound);
        source->SetPlayOnAwake(false);
        m_sourcePool.emplace_back(source);
    }
    if (source->IsPlaying()) return;
    source->SetVolume(volume);
    source->SetPitch(pitch);
    source->Play();
}

} // namespace game
