/*
 * Keeps one manager and a list of audio sources in the current engine context, and plays each
 * sound through the source that already holds a clip of its name. Awake claims the manager slot;
 * PlaySound then finds or creates a source under that manager and starts it only when it is idle.
 */
#include "game/ui/GlobalSoundManager.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

#include <string>

namespace game {

namespace {
struct SoundShared {
    engine::Ref<GlobalSoundManager> instance;
    std::vector<engine::Ref<engine::AudioSource>> sourcePool;
};
SoundShared& Shared() { return engine::Context::Current().Get<SoundShared>(); }
} // namespace

void GlobalSoundManager::ResetStatics() { engine::Context::Current().Reset<SoundShared>(); }

GlobalSoundManager* GlobalSoundManager::Current() { return Shared().instance.Get(); }

const std::vector<engine::Ref<engine::AudioSource>>& GlobalSoundManager::SourcePool() { return Shared().sourcePool; }

void GlobalSoundManager::Awake() {
    // The first manager stays for the whole session; any later one removes itself.
    engine::Ref<GlobalSoundManager>& instance = Shared().instance;
    if (!instance)
        instance = this;
    else
        GetScene().Destroy(GetGameObject());
}

void GlobalSoundManager::PlaySound(const engine::AudioClip& sound, float volume, float pitch) {
    SoundShared& shared = Shared();
    GlobalSoundManager* manager = shared.instance.Get();
    if (!manager) return;
    engine::AudioSource* source = nullptr;
    // Names are compared, not identities: two clips of the same name share a source.
    for (const auto& ref : shared.sourcePool)
        if (engine::AudioSource* s = ref.Get(); s && s->Clip() && s->Clip()->name == sound.name) {
            source = s;
            break;
        }
    // The first use of a name creates its source, which then stays in the pool for later calls, so
    // the pool grows with the number of different names and not with the number of plays.
    if (!source) {
        engine::GameObject& go =
            manager->GetScene().CreateObject("AudioSource:" + sound.name, &manager->GetTransform());
        source = &go.AddComponent<engine::AudioSource>();
        source->SetClip(&sound);
        source->SetPlayOnAwake(false);
        shared.sourcePool.emplace_back(source);
    }
    // Returning before the setters leaves the ringing sound's volume and pitch alone; the values
    // of this call are dropped.
    if (source->IsPlaying()) return;
    source->SetVolume(volume);
    source->SetPitch(pitch);
    source->Play();
}

} // namespace game
