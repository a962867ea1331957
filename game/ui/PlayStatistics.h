// The player's statistics across games (prestiges do not clear them): play time, eggs
// produced and sold, money earned, prestiges, best production per second in money.
// Gathered from the game's events and a per-frame look at the depot; written once a
// minute of play under keys of their own, apart from the game's save (whose keys and
// moments stay as they are), so at most the last minute is lost when the app is killed.
#pragma once

#include "engine/scene/Component.h"

#include <cstdint>

namespace game {

class PlayStatistics : public engine::Behaviour<PlayStatistics> {
public:
    static PlayStatistics* Instance();
    static void ResetStatics() { m_instance.Reset(); }

    double PlaySeconds = 0;
    double EggsProduced = 0;
    double EggsSold = 0;
    double MoneyEarned = 0;
    int32_t Prestiges = 0;
    double BestIncomePerSecond = 0;
    static constexpr float kSaveSeconds = 60;

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Save() const;
    void OnMoneyAmountChanged(double balance);

    static engine::Ref<PlayStatistics> m_instance;
    double m_balance = 0;
    double m_depotAmount = -1; // below 0: not looked at yet
    float m_sinceIncomeCheck = 0;
    float m_sinceSave = 0;
};

} // namespace game
