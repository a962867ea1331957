// Asks which progress to keep when the cloud holds a newer save from another device:
// the level, balance and floors of this device's save and of the cloud's, and one
// button for each. It has no close button: the question stays until it is answered.
#pragma once

#include "engine/scene/CloneMap.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/services/CloudSync.h"
#include "game/ui/UIPopup.h"

namespace game {

class CloudSavePopup : public engine::Behaviour<CloudSavePopup, UIPopup> {
public:
    engine::Ref<engine::Text> LocalLevel, LocalBalance, LocalFloors;
    engine::Ref<engine::Text> CloudLevel, CloudBalance, CloudFloors;
    engine::Ref<engine::Button> KeepLocalButton;
    engine::Ref<engine::Button> KeepCloudButton;

    // Shows both saves' figures and opens (from any context); `choose` hears the answer once.
    void Ask(const SaveFigures& local, const SaveFigures& cloud, CloudSync::Choose choose);

    void Remap(const engine::CloneMap& map) override {
        map(LocalLevel, LocalBalance, LocalFloors, CloudLevel, CloudBalance, CloudFloors, KeepLocalButton,
            KeepCloudButton);
    }
    void Awake() override;

private:
    void OnKeep(bool keepCloud);

    CloudSync::Choose m_choose;
};

} // namespace game
