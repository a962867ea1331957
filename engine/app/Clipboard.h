// The system clipboard for text, as each platform offers it. Reading may need a moment
// (a browser asks the page), so it answers through a callback on the main thread. The
// engine's own one keeps the text in memory (headless runs and tests).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Clipboard {
public:
    using OnText = std::function<void(std::optional<std::string> text)>;
    virtual ~Clipboard() = default;
    // Puts the text on the clipboard; false when the platform refused.
    virtual bool Copy(std::string_view text) = 0;
    // Calls `onText` once with the clipboard's text, or nullopt when it cannot be read.
    virtual void Paste(OnText onText) = 0;
};

class MemoryClipboard : public Clipboard {
public:
    bool Copy(std::string_view text) override {
        m_text.assign(text);
        return true;
    }
    void Paste(OnText onText) override { onText(m_text); }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

} // namespace engine
