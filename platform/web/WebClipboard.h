// The page's clipboard: copy through navigator.clipboard (a hidden text area and the
// copy command where that is refused), paste through navigator.clipboard.readText, else
// the browser's own prompt, where the player pastes by hand. Answers arrive on the main
// thread (the browser build has no other).
#pragma once

#include "engine/app/Clipboard.h"

namespace platform {

class WebClipboard : public engine::Clipboard {
public:
    bool Copy(std::string_view text) override;
    void Paste(OnText onText) override;

    // Called from the page when a paste has an answer (see egg_clipboard_done).
    static void OnPasted(int id, bool ok);
};

} // namespace platform
