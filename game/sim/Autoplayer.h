// A player that plays by itself, for long unattended runs of the real scene. Twice a
// second of game time it acts as a reasonable player would, through the game's own
// controls: it claims offline income (doubled when a video is ready), collects
// level-ups (doubled when a video is ready), prestiges once a restart would at least
// double its super eggs (and grant at least 3), buys floors when offered (with money,
// or three videos), starts the income boost, and spends the rest on the upgrade with
// the best gain in money per second for its price; the depot first whenever its
// trucks cannot carry away what the floors produce.
#pragma once
// Private to game/sim: only its own files include this header.

namespace game {
class GameSession;
class Floor;
} // namespace game

namespace game::sim {

class Autoplayer {
public:
    explicit Autoplayer(game::GameSession& session) : m_session(session) {}
    void Step(float dt);
    int Prestiges() const { return m_prestiges; }

private:
    void Decide();
    bool HandlePopup();
    void BuyUpgrades();
    game::GameSession& m_session;
    float m_untilDecision = 0;
    int m_prestiges = 0;
};

} // namespace game::sim
