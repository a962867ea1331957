/*
 * Builds a red strip on a canvas of its own and shows it while the preferences store reports that
 * saving fails. The builder makes the objects and links them to the component; Start hides the
 * strip, and Update compares the store's state with what was last shown. The remembered flag and
 * reason keep the text from being set again each frame.
 */
#include "game/scene/SaveFailureBanner.h"

#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/store/PreferencesStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/core/Prefs.h"

namespace game {

void SaveFailureBanner::Start() {
    // Update uses both links without checking them, so a banner lacking either is disabled here.
    if (!Strip || !Message) {
        engine::Log::Error("SaveFailureBanner: no strip or message; disabled");
        SetEnabled(false);
        return;
    }
    Strip->SetActive(false);
}

void SaveFailureBanner::Update() {
    const engine::PreferencesStore& store = Prefs();
    const bool failing = store.SavingFails();
    // Steady frames compare and return: the text is rewritten only when the reason changes.
    if (failing == m_shown && (!failing || store.SaveError() == m_reason)) return;
    m_shown = failing;
    // The flag and the reason change together, so a recovered store leaves no old reason behind to
    // compare with.
    m_reason = failing ? store.SaveError() : std::string();
    Strip->SetActive(failing);
    if (failing) Message->SetText("Progress cannot be saved: " + m_reason);
}

SaveFailureBanner& BuildSaveFailureBanner(engine::Scene& s) {
    using engine::Color;
    engine::GameObject& canvas = s.CreateObject("SaveFailureCanvas");
    canvas.AddComponent<engine::Canvas>().sortOrder = 50;
    auto& banner = canvas.AddComponent<SaveFailureBanner>();
    engine::GameObject& strip = s.CreateObject("SaveFailureBanner", &canvas.GetTransform());
    strip.AddComponent<engine::RectTransform>().Place({0.5f, 1}, {0, -300}, {1000, 96});
    auto& backing = strip.AddComponent<engine::Image>();
    backing.SetColor(Color::Hex(0xc62828));
    backing.SetCornerRadius(24);
    backing.SetRaycastTarget(false); // the game under it stays playable
    engine::GameObject& label = s.CreateObject("SaveFailureMessage", &strip.GetTransform());
    label.AddComponent<engine::RectTransform>().Stretch();
    auto& text = label.AddComponent<engine::Text>();
    text.SetFontSize(36);
    text.SetColor(Color::Hex(0xffffff));
    // Both links must be set before Start runs, or it disables the banner.
    banner.Strip = &strip;
    banner.Message = &text;
    return banner;
}

} // namespace game
