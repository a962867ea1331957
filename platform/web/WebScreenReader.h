// The screen reader in the browser: the page keeps a hidden live region for what is
// announced and the view shown as a titled group of real DOM buttons (platform/web/js/
// reader.js). A DOM button pressed by the reader reaches the game through the engine's
// main-thread queue, so the game hears of it at the start of a frame.
#pragma once

#include "engine/app/ScreenReader.h"

namespace engine {
class MainThreadQueue;
}

namespace platform {

class WebScreenReader final : public engine::ScreenReader {
public:
    explicit WebScreenReader(engine::MainThreadQueue& queue);
    ~WebScreenReader() override;
    WebScreenReader(const WebScreenReader&) = delete;
    WebScreenReader& operator=(const WebScreenReader&) = delete;

    void Announce(std::string_view text) override;
    void Show(const engine::ScreenReaderView& view) override;
    void SetOnPress(OnPress onPress) override { m_onPress = std::move(onPress); }

    // The page, when the reader pressed button `index` of the view shown.
    void OnPagePress(int index);

private:
    engine::MainThreadQueue& m_queue;
    OnPress m_onPress;
    std::string m_text; // the view as the page reads it, kept to reuse its memory
};

} // namespace platform
