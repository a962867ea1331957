/*
 * Copies text to the browser's clipboard and brings pasted text back through a callback. Paste
 * files the callback under a new id and asks the page; the script puts the text in a slot of that
 * id and calls egg_clipboard_done, which leads to OnPasted, where the text is collected and the
 * callback run.
 */
#include "platform/web/WebClipboard.h"

#include <emscripten.h>

#include <cstdlib>
#include <map>
#include <string>

namespace platform {

namespace {

// Copies through navigator.clipboard; where that is missing or refuses, through a hidden
// text area and the copy command (still within the tap's user activation).
EM_JS(int, egg_clipboard_copy, (const char* text), {
    var value = UTF8ToString(text);
    var byCommand = function() {
        var area = document.createElement("textarea");
        area.value = value;
        area.setAttribute("readonly", "");
        area.style.position = "fixed";
        area.style.opacity = "0";
        document.body.appendChild(area);
        area.select();
        var ok = false;
        try { ok = document.execCommand("copy"); } catch (e) {}
        document.body.removeChild(area);
        return ok;
    };
    if (navigator.clipboard && navigator.clipboard.writeText) {
        // The write finishes after this function has returned, so 1 means it was begun; a refusal
        // runs byCommand later.
        navigator.clipboard.writeText(value).catch(byCommand);
        return 1;
    }
    return byCommand() ? 1 : 0;
});

// Asks for the clipboard's text; the page calls egg_clipboard_done(id, ok) with it kept aside.
EM_JS(void, egg_clipboard_paste, (int id), {
    var slots = globalThis.EggTowerPasted || (globalThis.EggTowerPasted = {});
    var done = function(text) {
        slots[id] = text;
        Module._egg_clipboard_done(id, text === null ? 0 : 1);
    };
    var ask = function() {
        // Cancelling gives null, while confirming an empty field gives an empty string, which
        // counts as an answer.
        var typed = window.prompt("Paste your save code here:", "");
        done(typed === null ? null : typed);
    };
    if (navigator.clipboard && navigator.clipboard.readText)
        navigator.clipboard.readText().then(function(text) { text ? done(text) : ask(); }, ask);
    else
        ask();
});

// Empties the slot and returns a malloc'ed copy that the caller frees. A null slot comes out as an
// empty string, so only the ok flag tells a cancelled paste.
EM_JS(char*, egg_clipboard_take, (int id), {
    var slots = globalThis.EggTowerPasted || {};
    var text = slots[id] || "";
    delete slots[id];
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

std::map<int, engine::Clipboard::OnText>& Pending() {
    static std::map<int, engine::Clipboard::OnText> pending;
    return pending;
}
int g_nextId = 1;

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void egg_clipboard_done(int id, int ok) { WebClipboard::OnPasted(id, ok != 0); }

bool WebClipboard::Copy(std::string_view text) { return egg_clipboard_copy(std::string(text).c_str()) != 0; }

void WebClipboard::Paste(OnText onText) {
    const int id = g_nextId++;
    // Stored before the page is asked: without readText the prompt blocks, and the answer arrives
    // before egg_clipboard_paste returns.
    Pending()[id] = std::move(onText);
    egg_clipboard_paste(id);
}

void WebClipboard::OnPasted(int id, bool ok) {
    char* text = egg_clipboard_take(id);
    std::optional<std::string> got;
    if (ok) got = std::string(text);
    std::free(text);
    const auto it = Pending().find(id);
    if (it == Pending().end()) return;
    // Moved out and erased first, so the callback runs once and may itself start another paste.
    auto onText = std::move(it->second);
    Pending().erase(it);
    onText(std::move(got));
}

} // namespace platform
