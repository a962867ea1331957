// A strip on its own canvas that tells the player their progress cannot be saved, and
// why (a full disk, a read-only folder ...), from the first failed save until a save
// succeeds again. It watches the store once a frame and rewrites its text only when the
// reason changes; it takes no pointer input.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Graphic.h"

#include <string>

namespace game {

class SaveFailureBanner : public engine::Behaviour<SaveFailureBanner> {
public:
    engine::Ref<engine::GameObject> Strip; // shown while saving fails
    engine::Ref<engine::Text> Message;

    void Remap(const engine::CloneMap& map) override { map(Strip, Message); }
    void Start() override;
    void Update() override;

    bool Shown() const { return m_shown; }

private:
    bool m_shown = false;
    std::string m_reason;
};

// The banner's canvas, above the game's interface and below the ads' overlay.
SaveFailureBanner& BuildSaveFailureBanner(engine::Scene& scene);

} // namespace game
