#include "platform/sdl/SdlClipboard.h"

#include "engine/log/Log.h"

#include <SDL.h>

#include <string>

namespace platform {

bool SdlClipboard::Copy(std::string_view text) {
    if (SDL_SetClipboardText(std::string(text).c_str()) == 0) return true;
    engine::Log::Warning(std::string("Clipboard: the text could not be copied (") + SDL_GetError() + ")");
    return false;
}

void SdlClipboard::Paste(OnText onText) {
    // SDL gives an empty string (never null) both for an empty clipboard and on failure.
    char* text = SDL_GetClipboardText();
    std::optional<std::string> got;
    if (text) {
        got = std::string(text);
        SDL_free(text);
    }
    onText(std::move(got));
}

} // namespace platform
