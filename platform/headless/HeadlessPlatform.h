// The headless back end: a manual clock that steps the engine with a fixed delta,
// a recording draw list tests can read, silent audio and an in-memory or file store.
#pragma once

#include "engine/loop/Engine.h"
#include "engine/render/DrawList.h"
#include "engine/store/PreferencesStore.h"

#include <filesystem>
#include <memory>

namespace platform {

class HeadlessPlatform {
public:
    struct Options {
        int screenWidth = 1080;
        int screenHeight = 1920;
        uint64_t seed = 1;
        // Empty: the store lives in memory.
        std::filesystem::path storeFile;
        std::string storeKey = "headless";
    };

    HeadlessPlatform();
    explicit HeadlessPlatform(Options options);
    ~HeadlessPlatform();

    engine::Engine& GetEngine() { return m_engine; }
    engine::PreferencesStore& Store() { return *m_store; }

    // Steps the engine: `seconds` of real time in frames of `frameDelta`.
    void Advance(float seconds, float frameDelta = 1.0f / 60.0f);
    void Frame(float frameDelta = 1.0f / 60.0f) { m_engine.Tick(frameDelta); }
    // Fills and returns the draw list of the current state.
    const engine::DrawList& Draw();
    const engine::DrawList& LastDraw() const { return m_drawList; }

    // Pointer input in screen pixels (origin bottom left).
    void Tap(engine::Vec2 at);
    void Drag(engine::Vec2 from, engine::Vec2 to, int steps, float frameDelta = 1.0f / 60.0f);

private:
    Options m_options;
    engine::Engine m_engine;
    std::unique_ptr<engine::PreferencesStore> m_store;
    engine::DrawList m_drawList;
};

} // namespace platform
