// The floating sale labels: "+${0}" with the money of each truck sold, in white, and
// a second one in gold while the double-income boost runs. Labels are pooled.
#pragma once

#include "engine/math/Vector.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Component.h"

#include <vector>

namespace game {

class IncomeView : public engine::Behaviour<IncomeView> {
public:
    static constexpr engine::Color kWhite{1, 1, 1, 1};
    static constexpr engine::Color kGold{1, 212.0f / 255.0f, 0, 1};

    engine::Ref<engine::TextMesh> CrateIncomeTextTemplate;

    // Handler of the controller's OnEggsSold (the argument is eggs, not money).
    void OnSoldEggs(double Amount);
    void CreateText(double amount, engine::Color color);

    const std::vector<engine::Ref<engine::TextMesh>>& Pool() const { return m_pool; }

    void Remap(const engine::CloneMap& map) override { map(CrateIncomeTextTemplate, m_pool); }
    void Awake() override;

private:
    std::vector<engine::Ref<engine::TextMesh>> m_pool;
};

} // namespace game
