/*
 * Turns strings into drawable labels with SDL2_ttf and keeps them for reuse. A request enters
 * through Get, which rounds the size, looks the key up with Find and on a miss calls Render, which
 * takes a font from FontFor, rasterizes the text and then runs Evict. m_entries owns the labels in
 * order of use, while m_index holds views into those same entries, so the two must change
 * together. LoadFonts has to succeed before Get returns anything, and BeginFrame has to mark each
 * frame, because eviction spares what the current frame has used.
 */
#include "platform/sdlrenderer/SdlTextCache.h"

#include "engine/log/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>

namespace platform {

namespace {

constexpr int kMaxPixelSize = 384;

// Sizes rendered exactly up to 64 px; above, in steps of 2 or 4 px, so a growing popup
// does not render every size it passes through (within 3 % a label is drawn 1:1).
int QuantizedSize(float fontSize) {
    int px = static_cast<int>(std::lround(fontSize));
    // Rounds to the nearest step, halves upward: 65 becomes 66 / 2 * 2 = 66, 129 becomes 131 / 4 *
    // 4 = 128, and 130 becomes 132 / 4 * 4 = 132.
    if (px > 128)
        px = (px + 2) / 4 * 4;
    else if (px > 64)
        px = (px + 1) / 2 * 2;
    return std::min(px, kMaxPixelSize);
}

// In one read: a font is most of a megabyte, and start-up waits for it.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    // Failure and an empty file look alike to the caller: an empty vector, which HasFonts counts
    // as a missing face.
    if (ec || !in) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return {};
    return bytes;
}

} // namespace

// Every field of the key takes part, but a collision costs only time, since the map still compares
// whole keys with operator==.
size_t SdlTextCache::KeyHash::operator()(const KeyView& k) const {
    size_t h = std::hash<std::string_view>{}(k.text);
    h ^= (static_cast<size_t>(k.pixelSize) * 0x9e3779b97f4a7c15ull) + (static_cast<size_t>(k.wrap) << 20) +
         (k.bold ? 0x51ed27u : 0u) + (static_cast<size_t>(k.align) << 8);
    return h;
}

SdlTextCache::SdlTextCache(SDL_Renderer* renderer, bool masks) : m_renderer(renderer), m_masks(masks) {
    // Only the instance that started SDL_ttf shuts it down again. A failed start is not fatal:
    // FontFor then sees TTF_WasInit return 0 and opens nothing.
    if (!TTF_WasInit()) {
        if (TTF_Init() != 0)
            engine::Log::Warning(std::string("Text is unavailable: ") + TTF_GetError());
        else
            m_ownsTtf = true;
    }
    m_index.reserve(kMaxEntries * 2);
}

SdlTextCache::~SdlTextCache() {
    for (Entry& e : m_entries)
        if (e.label.texture) SDL_DestroyTexture(e.label.texture);
    // Fonts have to be closed while SDL_ttf is still running, so this comes before TTF_Quit.
    for (Font& f : m_fonts)
        TTF_CloseFont(f.font);
    if (m_ownsTtf) TTF_Quit();
}

std::filesystem::path SdlTextCache::FindFont(bool bold) {
    const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    std::vector<std::filesystem::path> folders;
    if (const char* dir = std::getenv("EGG_FONT_DIR"); dir && *dir) folders.emplace_back(dir);
    folders.emplace_back("/usr/share/fonts/truetype/dejavu");
    folders.emplace_back("/usr/share/fonts/TTF");
    folders.emplace_back("/usr/share/fonts/dejavu");
    folders.emplace_back("/usr/local/share/fonts");
    for (const auto& folder : folders) {
        // With an error_code, exists does not throw on a folder it cannot look into; the search
        // just moves on.
        std::error_code ec;
        if (std::filesystem::exists(folder / file, ec)) return folder / file;
    }
    return {};
}

bool SdlTextCache::LoadFonts() {
    return LoadFonts(FindFont(false), FindFont(true));
}

bool SdlTextCache::LoadFonts(const std::filesystem::path& regular, const std::filesystem::path& bold) {
    m_faces[0] = regular.empty() ? std::vector<uint8_t>{} : ReadFile(regular);
    m_faces[1] = bold.empty() ? std::vector<uint8_t>{} : ReadFile(bold);
    if (m_faces[1].empty()) m_faces[1] = m_faces[0]; // no bold face: regular text is better than none
    // After the fallback above, only a missing regular face can fail here; a bold face alone is
    // not enough.
    if (!HasFonts()) {
        engine::Log::Warning(
            "No DejaVu Sans font found (install fonts-dejavu-core or set EGG_FONT_DIR); texts are "
            "not drawn");
        return false;
    }
    return true;
}

TTF_Font* SdlTextCache::FontFor(int pixelSize, bool bold) {
    ++m_fontClock;
    for (Font& f : m_fonts)
        if (f.pixelSize == pixelSize && f.bold == bold) {
            f.lastUse = m_fontClock;
            return f.font;
        }
    const std::vector<uint8_t>& face = m_faces[bold ? 1 : 0];
    if (face.empty() || !TTF_WasInit()) return nullptr;
    // The bytes stay alive in m_faces, so the font may read them directly.
    TTF_Font* font =
        TTF_OpenFontRW(SDL_RWFromConstMem(face.data(), static_cast<int>(face.size())), 1, pixelSize);
    if (!font) return nullptr;
    // The new font is opened before an old one is closed, so a failed open costs no cached font.
    // With 16 fonts held, a seventeenth size and weight replaces the one with the smallest
    // lastUse.
    if (static_cast<int>(m_fonts.size()) >= kMaxFonts) {
        auto oldest = std::min_element(m_fonts.begin(), m_fonts.end(),
                                       [](const Font& a, const Font& b) { return a.lastUse < b.lastUse; });
        TTF_CloseFont(oldest->font);
        m_fonts.erase(oldest);
    }
    m_fonts.push_back({pixelSize, bold, font, m_fontClock});
    return font;
}

SdlTextCache::Entry* SdlTextCache::Find(const KeyView& key) {
    auto it = m_index.find(key);
    if (it == m_index.end()) return nullptr;
    m_entries.splice(m_entries.begin(), m_entries, it->second); // iterators stay valid
    // Position and stamp change together, which keeps the list sorted by lastFrame, newest first;
    // Evict relies on that.
    it->second->lastFrame = m_frame;
    return &*it->second;
}

SdlTextCache::Entry* SdlTextCache::Render(const KeyView& key) {
    ++m_renders;
    Entry& e = m_entries.emplace_front();
    e.text.assign(key.text);
    e.pixelSize = key.pixelSize;
    e.wrap = key.wrap;
    e.bold = key.bold;
    e.align = key.align;
    e.hasSpace = e.text.find(' ') != std::string::npos;
    e.lastFrame = m_frame;
    // The key is a view into e.text, so the text must be set before this and not change
    // afterwards. List nodes do not move, so the view holds until the entry is erased.
    m_index.emplace(e.Key(), m_entries.begin());

    // Remembered even when it fails, so a text that cannot be drawn is not retried every frame.
    if (TTF_Font* font = FontFor(key.pixelSize, key.bold)) {
        const SDL_Color white{255, 255, 255, 255};
        SDL_Surface* surface = nullptr;
        // The plain renderer does not break at '\n', so a newline needs the wrapped one even with
        // wrap 0, which there means breaking at newlines only.
        const bool multiline = key.wrap > 0 || e.text.find('\n') != std::string::npos;
        if (multiline) {
            // Alignment is a setting of the font, which other labels share, so it is set again
            // before each wrapped render.
            TTF_SetFontWrappedAlign(font, key.align == static_cast<uint8_t>(engine::HAlign::Left)
                                              ? TTF_WRAPPED_ALIGN_LEFT
                                              : (key.align == static_cast<uint8_t>(engine::HAlign::Right)
                                                     ? TTF_WRAPPED_ALIGN_RIGHT
                                                     : TTF_WRAPPED_ALIGN_CENTER));
            surface =
                TTF_RenderUTF8_Blended_Wrapped(font, e.text.c_str(), white, static_cast<Uint32>(key.wrap));
        } else {
            surface = TTF_RenderUTF8_Blended(font, e.text.c_str(), white);
        }
        if (surface && m_masks) {
            SDL_Surface* argb = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                                    ? surface
                                    : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
            if (argb) {
                e.mask.resize(static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h));
                SDL_LockSurface(argb);
                for (int y = 0; y < argb->h; ++y) {
                    // Rows are reached through pitch, as a surface may pad them; the mask packs
                    // them without gaps.
                    const auto* row = reinterpret_cast<const uint32_t*>(
                        static_cast<const uint8_t*>(argb->pixels) + static_cast<ptrdiff_t>(y) * argb->pitch);
                    // The text is white throughout, so only alpha carries the coverage. It is the
                    // top byte: 0x80FFFFFF gives 0x80.
                    for (int x = 0; x < argb->w; ++x)
                        e.mask[static_cast<size_t>(y) * argb->w + x] = static_cast<uint8_t>(row[x] >> 24);
                }
                SDL_UnlockSurface(argb);
                e.label.mask = e.mask.data();
                e.label.width = argb->w;
                e.label.height = argb->h;
                m_pixels += e.mask.size();
                // Without a conversion argb is surface itself, which is freed once further down.
                if (argb != surface) SDL_FreeSurface(argb);
            }
        } else if (surface) {
            e.label.texture = SDL_CreateTextureFromSurface(m_renderer, surface);
            if (e.label.texture) {
                SDL_SetTextureBlendMode(e.label.texture, SDL_BLENDMODE_BLEND);
                e.label.width = surface->w;
                e.label.height = surface->h;
                m_pixels += static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h);
            }
        }
        if (surface) SDL_FreeSurface(surface);
    }
    // The new entry carries the current frame, so it survives this call and is still the front.
    Evict();
    return &m_entries.front();
}

// Fonts and their files stay loaded, so the next Get only has to render again.
void SdlTextCache::Clear() {
    for (Entry& e : m_entries)
        if (e.label.texture) SDL_DestroyTexture(e.label.texture);
    m_index.clear();
    m_entries.clear();
    m_pixels = 0;
}

// Checking the last entry is enough: if the current frame used it, it used all those before it
// too. The limits can therefore be passed for a while: 300 labels used in one frame all stay, and
// the surplus goes when a later frame renders something new.
void SdlTextCache::Evict() {
    while ((m_entries.size() > kMaxEntries || m_pixels > kMaxPixels) &&
           m_entries.back().lastFrame != m_frame) {
        Entry& old = m_entries.back();
        // The key looks into old.text, so the index entry has to go before the list node does.
        m_index.erase(old.Key());
        if (old.label.Drawable())
            m_pixels -= static_cast<size_t>(old.label.width) * static_cast<size_t>(old.label.height);
        if (old.label.texture) SDL_DestroyTexture(old.label.texture);
        m_entries.pop_back();
    }
}

const SdlTextCache::Label* SdlTextCache::Get(std::string_view text, float fontSize, bool bold,
                                             float wrapWidth, engine::HAlign align) {
    if (text.empty() || !HasFonts()) return nullptr;
    const int px = QuantizedSize(fontSize);
    // Sizes below half a pixel round to 0 and give no label.
    if (px < 1) return nullptr;
    float scale = fontSize / static_cast<float>(px);
    // A few percent off is invisible: drawn pixel for pixel, the label stays crisp (and cheap).
    if (std::abs(scale - 1.0f) < 0.03f) scale = 1;
    // Converts the box to label pixels: size 480 is rendered at 384, so scale is 1.25 and a
    // wrapWidth of 500 becomes 400.
    const float box = wrapWidth > 0 ? wrapWidth / scale : 0;
    const bool hasNewline = text.find('\n') != std::string_view::npos;
    if (!hasNewline) {
        // Most labels fit on one line: that entry answers without measuring.
        const KeyView single{text, px, 0, bold, 0};
        Entry* e = Find(single);
        if (!e) e = Render(single);
        // Text without a space has nowhere to break, so it stays on one line even when wider than
        // the box. One pixel of excess is accepted: a width of 201 passes for a box of 200.
        if (box <= 0 || !e->hasSpace || static_cast<float>(e->label.width) <= box + 1) {
            if (!e->label.Drawable()) return nullptr;
            // Written on hits too, since sizes that share an entry can differ in scale: 480 and
            // 576 both use the 384 px label, at 1.25 and 1.5.
            e->label.scale = scale;
            return &e->label;
        }
    }
    // Text too wide for its box keeps two entries, the single line that was measured and this one.
    const KeyView wrapped{text, px, box > 0 ? std::max(1, static_cast<int>(box)) : 0, bold,
                          static_cast<uint8_t>(align)};
    Entry* e = Find(wrapped);
    if (!e) e = Render(wrapped);
    if (!e->label.Drawable()) return nullptr;
    e->label.scale = scale;
    return &e->label;
}

// Hands out a pointer into the cache entry, not a copy of the bytes, so it ends with the entry's
// eviction or with Clear.
bool SdlTextCache::MaskFor(std::string_view text, float fontSize, bool bold, float wrapWidth,
                           engine::HAlign align, Mask& mask) {
    const Label* label = Get(text, fontSize, bold, wrapWidth, align);
    if (!label || !label->mask) return false;
    mask = {label->mask, label->width, label->height, label->scale};
    return true;
}

} // namespace platform
