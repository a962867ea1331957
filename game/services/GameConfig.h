// The ad switch: whether interstitials and banners may be shown. Stored under "AD"
// and read from the store on every access (default true); assigning it writes the
// store and then raises OnAllowADChanged. Rewarded videos ignore it.
#pragma once

#include "engine/reactive/Event.h"
#include "engine/scene/Component.h"

namespace game {

class GameConfig : public engine::Behaviour<GameConfig> {
public:
    static GameConfig* Instance();
    static engine::Event<bool>& OnAllowADChanged();
    static bool AllowAD();
    static void SetAllowAD(bool allow);
    static void ResetStatics();

private:
};

} // namespace game
