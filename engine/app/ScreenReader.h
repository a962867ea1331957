// What a screen reader is told of the running game, and how it presses a control. A
// platform that has one (the browser's accessibility tree) implements it; the game
// feeds it. It knows nothing of the game: a title, some lines of text and buttons.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ScreenReaderButton {
    std::string label;
    bool enabled = true;

    bool operator==(const ScreenReaderButton&) const = default;
};

// The controls the player can use now: a window's title, the texts it shows and its
// buttons, in reading order.
struct ScreenReaderView {
    std::string title;
    std::vector<std::string> lines;
    std::vector<ScreenReaderButton> buttons;

    bool operator==(const ScreenReaderView&) const = default;
};

class ScreenReader {
public:
    // The index of a button of the view last shown.
    using OnPress = std::function<void(int button)>;

    virtual ~ScreenReader() = default;
    // Said once, politely (after what the reader is saying now).
    virtual void Announce(std::string_view text) = 0;
    // Replaces what the reader offers to press.
    virtual void Show(const ScreenReaderView& view) = 0;
    // Who hears the player press a button; called on the main thread at the start of a frame.
    virtual void SetOnPress(OnPress onPress) = 0;
};

} // namespace engine
