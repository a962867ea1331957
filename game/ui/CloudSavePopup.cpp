/*
 * Ask stores the caller's callback, fills in both sets of figures and opens the popup; the button
 * pressed then closes it and hands the choice back. The stored callback also marks a question as
 * pending, so once it is emptied further presses do nothing.
 */
#include "game/ui/CloudSavePopup.h"

#include "engine/scene/Context.h"
#include "engine/scene/Scene.h"
#include "game/core/BigNumbers.h"

namespace game {

void CloudSavePopup::Awake() {
    if (!Ready()) return;
    if (KeepLocalButton) Subscriptions() += KeepLocalButton->OnClick.Subscribe([this] { OnKeep(false); });
    if (KeepCloudButton) Subscriptions() += KeepCloudButton->OnClick.Subscribe([this] { OnKeep(true); });
}

void CloudSavePopup::Ask(const SaveFigures& local, const SaveFigures& cloud, CloudSync::Choose choose) {
    // The answer of a request arrives outside any scene's update: the popup opens in its own session.
    engine::Context::Use session(GetScene().GetContext());
    m_choose = std::move(choose);
    const auto show = [](engine::Text* level, engine::Text* balance, engine::Text* floors, const SaveFigures& f) {
        if (level) level->SetText("Level " + BigNumbers::Get(static_cast<std::int32_t>(f.level)));
        if (balance) balance->SetText("$" + BigNumbers::Get(f.balance, 1000000));
        if (floors) floors->SetText(BigNumbers::Get(static_cast<std::int32_t>(f.floors)) + (f.floors == 1 ? " floor" : " floors"));
    };
    show(LocalLevel.Get(), LocalBalance.Get(), LocalFloors.Get(), local);
    show(CloudLevel.Get(), CloudBalance.Get(), CloudFloors.Get(), cloud);
    Open();
}

void CloudSavePopup::OnKeep(bool keepCloud) {
    if (!m_choose) return;
    // Cleared explicitly because a moved-from callable need not be empty. The local copy is called
    // last, so a callback that asks again does not have its new question wiped here.
    auto choose = std::move(m_choose);
    m_choose = nullptr;
    Close();
    choose(keepCloud);
}

} // namespace game
