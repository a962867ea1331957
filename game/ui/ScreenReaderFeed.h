// Tells a screen reader what a player would see: the balance every few seconds when it
// has changed (never every frame), the popup that opened (its title announced; its texts
// and buttons offered), and with no popup open the buttons of the main screen. A button
// the reader presses is tapped through the game's own pointer input, as a finger would
// (about 100 ms on its centre), so it does exactly what a tap there does.
//
// The host owns it beside the engine and attaches it to each game session it starts.
#pragma once

#include "engine/app/ScreenReader.h"
#include "engine/math/Vector.h"
#include "engine/reactive/Subscription.h"
#include "engine/scene/Object.h"

#include <string>
#include <vector>

namespace engine {
class Engine;
class GameObject;
class Transform;
} // namespace engine

namespace game {

struct GameSceneObjects;
class UIPopup;

class ScreenReaderFeed {
public:
    static constexpr float kBalanceEverySeconds = 4;
    static constexpr float kViewEverySeconds = 0.25f;
    static constexpr int kTapFrames = 6;
    static constexpr int kPointerId = 0x5352; // apart from every finger and mouse

    ScreenReaderFeed(engine::Engine& engine, engine::ScreenReader& reader);
    ScreenReaderFeed(const ScreenReaderFeed&) = delete;
    ScreenReaderFeed& operator=(const ScreenReaderFeed&) = delete;

    // The session to describe from now on.
    void Attach(const GameSceneObjects& objects);

private:
    void Update();
    void UpdateBalance();
    void UpdateView();
    void Collect(engine::Transform& t, bool inButton);
    void OnPress(int index);

    engine::Engine& m_engine;
    engine::ScreenReader& m_reader;
    engine::Subscription m_ticks;
    engine::Ref<engine::GameObject> m_canvas;
    engine::Ref<engine::GameObject> m_money;
    engine::Ref<engine::GameObject> m_announcedPopup;
    float m_sinceBalance = kBalanceEverySeconds;
    float m_sinceView = kViewEverySeconds;
    std::string m_balance;   // the last balance announced
    std::string m_said;      // what is announced, kept to reuse its memory
    std::string m_titleName; // an object's name looked up, likewise

    // What is gathered each look, in place (no memory is taken once it has grown), and
    // what the reader was last shown with the objects its buttons press.
    engine::ScreenReaderView m_seen, m_shown;
    std::size_t m_lineCount = 0, m_buttonCount = 0;
    std::vector<engine::GameObject*> m_seenButtons;
    std::vector<engine::Ref<engine::GameObject>> m_pressable;
    const engine::GameObject* m_titleObject = nullptr;

    engine::Vec2 m_tapAt{};
    int m_tapFrames = 0; // frames left until the finger lifts; 0: no tap under way
};

} // namespace game
