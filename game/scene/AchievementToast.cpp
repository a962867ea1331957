/*
 * Shows earned achievements one at a time from a queue. Show appends to it and starts it when
 * nothing is on display; Update counts the time down and calls ShowNext, which takes the next
 * entry or hides the strip. A non-null m_showing marks the toast as busy.
 */
#include "game/scene/AchievementToast.h"

#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/UIPopup.h"

namespace game {

void AchievementToast::Start() {
    // Update uses Strip without a check, so a toast with a missing part must not keep running.
    if (!Strip || !Picture || !Name || !Description) {
        engine::Log::Error("AchievementToast: a part is missing; disabled");
        SetEnabled(false);
        return;
    }
    // Show may have been called before Start; the strip it put up must not be hidden again.
    if (!m_showing) Strip->SetActive(false);
}

void AchievementToast::Show(const Achievement& a) {
    // The queue stores the address, so the achievement must outlive its time on display.
    m_waiting.push_back(&a);
    if (!m_showing) ShowNext();
}

void AchievementToast::ShowNext() {
    m_showing = nullptr;
    if (m_waiting.empty()) {
        if (Strip) Strip->SetActive(false);
        return;
    }
    m_showing = m_waiting.front();
    // Removed before the time is chosen, so the test looks at those still behind it. For three
    // Show calls in a row the first gets 3 seconds, as nothing waits yet, the second 1.5 and the
    // third 3.
    m_waiting.pop_front();
    // Several earned together pass quicker, so the last is not held back long.
    m_left = m_waiting.empty() ? kShowSeconds : kShowSeconds / 2;
    if (!Strip || !Picture || !Name || !Description) return;
    Picture->SetPicture(m_showing->picture);
    Name->SetText(m_showing->name);
    Description->SetText(m_showing->description);
    // With a popup open the strip starts hidden, and Update brings it up once the popup has
    // closed.
    Strip->SetActive(UIPopup::CurrentOpen() == nullptr);
}

void AchievementToast::Update() {
    if (!m_showing) return;
    // A popup's title and close button sit where the strip does: the toast waits, its time
    // held, until the popup is closed (an upgrade inside the floor popup earns one often).
    const bool popupOpen = UIPopup::CurrentOpen() != nullptr;
    if (Strip->ActiveSelf() == popupOpen) Strip->SetActive(!popupOpen);
    if (popupOpen) return;
    // Unscaled time, so slowing or stopping the game's time scale does not hold the toast on
    // screen.
    m_left -= GetEngine().GetTime().UnscaledDeltaTime();
    if (m_left <= 0) ShowNext();
}

AchievementToast& BuildAchievementToast(engine::Scene& s) {
    using engine::Color;
    engine::GameObject& canvas = s.CreateObject("AchievementCanvas");
    canvas.AddComponent<engine::Canvas>().sortOrder = 45;
    // The component sits on the canvas, not on the strip, so hiding the strip does not stop its
    // Update.
    auto& toast = canvas.AddComponent<AchievementToast>();
    engine::GameObject& strip = s.CreateObject("AchievementToast", &canvas.GetTransform());
    strip.AddComponent<engine::RectTransform>().Place({0.5f, 1}, {0, -420}, {900, 170});
    auto& backing = strip.AddComponent<engine::Image>();
    backing.SetColor(Color::Hex(0x3e2723));
    backing.SetCornerRadius(30);
    backing.SetRaycastTarget(false); // the game under it stays playable
    engine::GameObject& frame = s.CreateObject("AchievementFrame", &strip.GetTransform());
    frame.AddComponent<engine::RectTransform>().Place({0, 0.5f}, {95, 0}, {140, 140});
    auto& disc = frame.AddComponent<engine::Image>();
    disc.SetColor(Color::Hex(0xfff8e1));
    // Half of the frame's 140 units, which makes the square a circle.
    disc.SetCornerRadius(70);
    disc.SetRaycastTarget(false);
    engine::GameObject& picture = s.CreateObject("AchievementPicture", &frame.GetTransform());
    picture.AddComponent<engine::RectTransform>().Place({0.5f, 0.5f}, {0, 0}, {110, 110});
    auto& image = picture.AddComponent<engine::Image>();
    image.SetRaycastTarget(false);
    const auto label = [&](const char* name, float y, float size, Color colour) -> engine::Text& {
        engine::GameObject& go = s.CreateObject(name, &strip.GetTransform());
        go.AddComponent<engine::RectTransform>().Place({0, 0.5f}, {520, y}, {680, 60});
        auto& text = go.AddComponent<engine::Text>();
        text.SetFontSize(size);
        text.SetColor(colour);
        return text;
    };
    // Start disables the toast when one of these references is empty, so all four must be set
    // before it runs.
    toast.Strip = &strip;
    toast.Picture = &image;
    toast.Name = &label("AchievementName", 30, 44, Color::Hex(0xffd54f));
    toast.Description = &label("AchievementDescription", -34, 32, Color::Hex(0xffffff));
    return toast;
}

} // namespace game
