/*
 * Runs the engine without a window: time passes only when a caller asks for frames, and pointer
 * input is fed in by hand. The constructor seeds the random generator and loads the store before
 * the engine gets it. The engine is handed a plain pointer to that store, which this class owns.
 */
#include "platform/headless/HeadlessPlatform.h"

#include "engine/input/Input.h"
#include "engine/store/MemoryStorage.h"
#include "platform/posix/FileStorage.h"
#include "platform/posix/SodiumAuthenticator.h"

#include <cmath>

namespace platform {

HeadlessPlatform::HeadlessPlatform() : HeadlessPlatform(Options{}) {}

HeadlessPlatform::HeadlessPlatform(Options options) : m_options(std::move(options)) {
    auto& app = m_engine.App();
    app.SetScreenSize(m_options.screenWidth, m_options.screenHeight);
    app.platform = engine::PlatformKind::Headless;
    app.deviceId = "headless-device";
    m_engine.GetRandom().Seed(m_options.seed);
    auto mac = std::make_shared<SodiumAuthenticator>(m_options.storeKey);
    std::unique_ptr<engine::Storage> storage;
    if (m_options.storeFile.empty())
        storage = std::make_unique<engine::MemoryStorage>();
    else
        storage = std::make_unique<FileStorage>(m_options.storeFile);
    m_store = std::make_unique<engine::PreferencesStore>(std::move(storage), mac);
    m_store->Load();
    m_engine.SetStore(m_store.get());
}

// m_store is declared after m_engine and so is destroyed first; the engine must let go of the
// pointer before that.
HeadlessPlatform::~HeadlessPlatform() { m_engine.SetStore(nullptr); }

void HeadlessPlatform::Advance(float seconds, float frameDelta) {
    // Rounded to whole frames: 1 s at 1/60 gives 60, while 0.005 s gives none.
    int frames = static_cast<int>(std::lround(seconds / frameDelta));
    for (int i = 0; i < frames; ++i) m_engine.Tick(frameDelta);
}

const engine::DrawList& HeadlessPlatform::Draw() {
    m_engine.Draw(m_drawList);
    return m_drawList;
}

void HeadlessPlatform::Tap(engine::Vec2 at) {
    // No frame runs here, so the caller steps the engine afterwards.
    m_engine.GetInput().PointerDown(0, at);
    m_engine.GetInput().PointerUp(0, at);
}

void HeadlessPlatform::Drag(engine::Vec2 from, engine::Vec2 to, int steps, float frameDelta) {
    auto& input = m_engine.GetInput();
    input.PointerDown(0, from);
    m_engine.Tick(frameDelta);
    // The last move has t = 1; with the press and release frames a drag takes steps + 2 frames.
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        input.PointerMove(0, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        m_engine.Tick(frameDelta);
    }
    input.PointerUp(0, to);
    m_engine.Tick(frameDelta);
}

} // namespace platform
