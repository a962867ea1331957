#include "game/ui/PrestigeProgress.h"

#include "engine/scene/CloneMap.h"
#include "engine/scene/GameObject.h"
#include "game/core/BigNumbers.h"
#include "game/core/Economy.h"
#include "game/core/GameController.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
// The fewest super eggs a restart grants (the popup's claim button waits for them).
constexpr double kRestartMinimum = 3;
} // namespace

void PrestigeProgress::Remap(const engine::CloneMap& map) {
    map(ButtonFill, Info);
}

double PrestigeProgress::EarningsFor(double superEggs) {
    // The inverse of the grant, then nudged up until the grant really reaches the count
    // (the square root and the floor round either way).
    double earnings = 1e15 * (superEggs / 150) * (superEggs / 150);
    for (int i = 0; i < 8 && Economy::SuperEggsAvailable(earnings) < superEggs; ++i)
        earnings = std::nextafter(earnings, HUGE_VAL) * (1 + 1e-15);
    return earnings;
}

std::string PrestigeProgress::Caption(double lifetimeEarnings) {
    const double owned = Economy::SuperEggsAvailable(lifetimeEarnings);
    const double more = EarningsFor(owned + 1) - lifetimeEarnings;
    std::string text = "Earn $" + BigNumbers::Get(std::max(0.0, more), 1000000) + " more for ";
    text += owned < 1 ? "the first super egg" : "the next super egg";
    if (owned < kRestartMinimum) text += " (a restart needs 3)";
    return text + ". Each adds $0.03 to every egg's price.";
}

void PrestigeProgress::Update() {
    GameController* gc = GameController::Instance();
    engine::Text* info = Info.Get();
    const bool infoShown = info && info->GetGameObject().ActiveInHierarchy();
    if (!gc || (gc->LifetimeEarnings == m_earnings && infoShown == m_infoShown)) return;
    m_earnings = gc->LifetimeEarnings;
    m_infoShown = infoShown;
    if (engine::Image* fill = ButtonFill.Get())
        fill->SetFillAmount(static_cast<float>(std::min(1.0, m_earnings / EarningsFor(kRestartMinimum))));
    if (infoShown) info->SetText(Caption(m_earnings));
}

} // namespace game
