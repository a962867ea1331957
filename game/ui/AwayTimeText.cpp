/*
 * Turns the crate's stored level back into a length of time whenever the object is enabled, so the
 * level has to be set before that.
 */
#include "game/ui/AwayTimeText.h"

#include "engine/scene/CloneMap.h"
#include "game/core/Economy.h"
#include "game/ui/CrateFill.h"
#include "game/ui/DurationText.h"

#include <cmath>

namespace game {

void AwayTimeText::Remap(const engine::CloneMap& map) {
    map(Crate, Text);
}

std::string AwayTimeText::Caption(float fill) {
    // A level of 0.5 gives half of kOfflineMaxSeconds, while 1 can stand for a longer absence,
    // hence the open wording.
    const std::string away = fill >= 1 ? std::string("a day or more")
                                       // Rounded to the second: the level is single precision.
                                       : DurationText(std::round(static_cast<double>(fill) * Economy::kOfflineMaxSeconds));
    return "You were away " + away + ". Income counts up to one day.";
}

void AwayTimeText::OnEnable() {
    if (Text && Crate) Text->SetText(Caption(Crate->LastFill()));
}

} // namespace game
