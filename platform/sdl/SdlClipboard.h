// The desktop's clipboard through SDL: text in and out as UTF-8, answered at once.
#pragma once

#include "engine/app/Clipboard.h"

namespace platform {

class SdlClipboard : public engine::Clipboard {
public:
    bool Copy(std::string_view text) override;
    void Paste(OnText onText) override;
};

} // namespace platform
