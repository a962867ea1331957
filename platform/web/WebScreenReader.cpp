#include "platform/web/WebScreenReader.h"

#include "engine/loop/MainThreadQueue.h"

#include <emscripten.h>

namespace platform {

namespace {

WebScreenReader* g_reader = nullptr; // the page's presses reach the one reader through it

EM_JS(void, egg_reader_announce, (const char* text), { EggTower.reader.announce(UTF8ToString(text)); });
EM_JS(void, egg_reader_show, (const char* view), { EggTower.reader.show(UTF8ToString(view)); });

// One line of the view's text form: a tag, then the text on one line.
void AddLine(std::string& out, std::string_view tag, std::string_view text) {
    out += tag;
    for (const char c : text) out += c == '\n' || c == '\r' ? ' ' : c;
    out += '\n';
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void egg_reader_press(int index) {
    if (g_reader) g_reader->OnPagePress(index);
}

WebScreenReader::WebScreenReader(engine::MainThreadQueue& queue) : m_queue(queue) { g_reader = this; }

WebScreenReader::~WebScreenReader() {
    if (g_reader == this) g_reader = nullptr;
}

void WebScreenReader::Announce(std::string_view text) {
    m_text.assign(text);
    egg_reader_announce(m_text.c_str());
}

void WebScreenReader::Show(const engine::ScreenReaderView& view) {
    // "T" the title, "L" a line of text, "B1"/"B0" a button that can / cannot be pressed.
    m_text.clear();
    AddLine(m_text, "T", view.title);
    for (const std::string& line : view.lines) AddLine(m_text, "L", line);
    for (const engine::ScreenReaderButton& button : view.buttons) AddLine(m_text, button.enabled ? "B1" : "B0", button.label);
    egg_reader_show(m_text.c_str());
}

void WebScreenReader::OnPagePress(int index) {
    m_queue.Post([this, index] {
        if (m_onPress) m_onPress(index);
    });
}

} // namespace platform
