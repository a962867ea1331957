// Text drawn with SDL2_ttf: each distinct (text, size, weight, wrap) is rendered once,
// in white, into a texture that the player tints per draw (or, for the software
// rasterizer, into an 8-bit coverage mask); labels are kept in a
// least-recently-used cache bounded by count and pixels, so an unchanged label
// costs one lookup per frame.
#pragma once

#include "engine/render/DrawList.h"
#include "platform/render/TextMasks.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class SdlTextCache : public TextMasks {
public:
    static constexpr size_t kMaxEntries = 256;
    static constexpr size_t kMaxPixels = 2'000'000; // about 8 MB of textures (2 MB of masks)
    static constexpr int kMaxFonts = 16;

    // With masks, labels are coverage masks for SoftwareRasterizer instead of textures.
    SdlTextCache(SDL_Renderer* renderer, bool masks);
    ~SdlTextCache() override;
    SdlTextCache(const SdlTextCache&) = delete;
    SdlTextCache& operator=(const SdlTextCache&) = delete;

    // Reads the regular and bold faces (DejaVu Sans by default); false, with one
    // warning, when a face cannot be read; text is then not drawn.
    bool LoadFonts();
    bool LoadFonts(const std::filesystem::path& regular, const std::filesystem::path& bold);
    bool HasFonts() const { return !m_faces[0].empty() && !m_faces[1].empty(); }
    // Where a DejaVu Sans face is installed ($EGG_FONT_DIR first); empty when none is found.
    static std::filesystem::path FindFont(bool bold);

    struct Label {
        SDL_Texture* texture = nullptr;
        const uint8_t* mask = nullptr; // width × height bytes, rows of width
        int width = 0, height = 0;     // texture or mask pixels
        float scale = 1;               // screen pixels per label pixel
        bool Drawable() const { return texture || mask; }
    };
    // The label for the text at this pixel size; lines longer than wrapWidth (pixels,
    // 0 = no limit) break at spaces, aligned as asked. Null when there is nothing to draw.
    const Label* Get(std::string_view text, float fontSize, bool bold, float wrapWidth, engine::HAlign align);
    // The same label as a coverage mask (caches made with masks only).
    bool MaskFor(std::string_view text, float fontSize, bool bold, float wrapWidth, engine::HAlign align,
                 Mask& mask) override;
    // Marks a new frame: labels used in the current frame are never evicted.
    void BeginFrame() override { ++m_frame; }
    // Forgets every label (the renderer lost its textures).
    void Clear();

    size_t Size() const { return m_entries.size(); }
    size_t Pixels() const { return m_pixels; }
    // Texts rendered so far (cache misses).
    uint64_t Renders() const { return m_renders; }

private:
    struct KeyView {
        std::string_view text;
        int pixelSize;
        int wrap; // 0: one line as it comes
        bool bold;
        uint8_t align;
        bool operator==(const KeyView&) const = default;
    };
    struct KeyHash {
        size_t operator()(const KeyView& k) const;
    };
    struct Entry {
        std::string text; // owns the characters the map's key looks at
        int pixelSize, wrap;
        bool bold;
        uint8_t align;
        bool hasSpace;
        Label label;
        std::vector<uint8_t> mask;
        uint64_t lastFrame;
        KeyView Key() const { return {text, pixelSize, wrap, bold, align}; }
    };
    struct Font {
        int pixelSize;
        bool bold;
        TTF_Font* font;
        uint64_t lastUse;
    };

    TTF_Font* FontFor(int pixelSize, bool bold);
    Entry* Find(const KeyView& key);
    Entry* Render(const KeyView& key);
    void Evict();

    SDL_Renderer* m_renderer;
    bool m_masks;
    bool m_ownsTtf = false;
    std::vector<uint8_t> m_faces[2]; // regular, bold: font files kept in memory
    std::vector<Font> m_fonts;
    std::list<Entry> m_entries; // most recently used first
    std::unordered_map<KeyView, std::list<Entry>::iterator, KeyHash> m_index;
    size_t m_pixels = 0;
    uint64_t m_frame = 0, m_fontClock = 0, m_renders = 0;
};

} // namespace platform
