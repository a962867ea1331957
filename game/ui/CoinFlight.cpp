/*
 * One clock, m_time, drives all the coins: Launch records the starting point and zeroes it, and
 * Update derives each coin's position from it. A launch during a flight restarts that flight from
 * the new point.
 */
#include "game/ui/CoinFlight.h"

#include "engine/loop/Engine.h"
#include "engine/scene/CloneMap.h"
#include "engine/scene/GameObject.h"
#include "game/core/GameOptions.h"
#include "game/services/AdController.h"

#include <algorithm>

namespace game {

void CoinFlight::Remap(const engine::CloneMap& map) {
    for (auto& c : Coins) map(c);
    map(Target);
    for (auto& s : Sources) map(s);
}

void CoinFlight::Start() {
    for (auto& source : Sources)
        if (engine::Button* b = source.Get())
            Subscriptions() += b->OnClick.Subscribe([this, b] {
                if (auto* rect = b->GetComponent<engine::RectTransform>()) Launch(rect->CanvasRect().Center());
            });
    Subscriptions() += AdController::OnVideoRewarded().Subscribe([this] {
        const engine::AppInfo& app = GetEngine().App();
        // Screen pixels divided by the canvas scale are canvas units: 1080 pixels at scale 2 put
        // the middle at 270.
        const float scale = Target ? Target->CanvasScale() : 1;
        Launch({app.screenWidth / scale / 2, app.screenHeight / scale / 2});
    });
}

void CoinFlight::Launch(engine::Vec2 from) {
    if (GameOptions::MotionReduced()) return; // the balance shows the reward as it is
    m_from = from;
    m_time = 0;
}

void CoinFlight::Update() {
    // Tested before the clock advances, so the frame that passes the end still runs and hides the
    // coins, however long it was.
    if (!Flying() || !Target) return;
    m_time += GetEngine().GetTime().UnscaledDeltaTime();
    const engine::Vec2 to = Target->CanvasRect().Center();
    for (int i = 0; i < kCoins; ++i) {
        engine::RectTransform* coin = Coins[static_cast<size_t>(i)].Get();
        if (!coin) continue;
        // Coin i leaves i * 0.05 s late: coin 7 flies from 0.35 s to 0.95 s.
        const float t = (m_time - kStagger * i) / kFlightSeconds;
        const bool shown = t >= 0 && t < 1;
        if (coin->GetGameObject().ActiveSelf() != shown) coin->GetGameObject().SetActive(shown);
        if (!shown) continue;
        // Ease in, so the coins gather speed towards the balance, on a slight sideways arc.
        const float e = t * t;
        // Even and odd coins bow to opposite sides, by at most 30 units halfway and nothing at
        // either end.
        const float arc = (i % 2 == 0 ? 1.0f : -1.0f) * 120 * t * (1 - t);
        coin->anchoredPosition = {m_from.x + (to.x - m_from.x) * e + arc, m_from.y + (to.y - m_from.y) * e};
    }
}

} // namespace game
