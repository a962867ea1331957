/*
 * Looks up the store anew on each call and falls back to one static in-memory store, so values
 * kept there outlast the engine that wrote them.
 */
#include "game/core/Prefs.h"

#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/store/MemoryStorage.h"

namespace game {

namespace {
class NoAuthentication final : public engine::MessageAuthenticator {
public:
    std::string Tag(std::string_view) const override { return "0"; }
};
} // namespace

engine::PreferencesStore& Prefs() {
    engine::Engine* e = engine::Engine::CurrentOrNull();
    if (e)
        if (engine::PreferencesStore* s = e->Store()) return *s;
    static engine::PreferencesStore fallback(std::make_unique<engine::MemoryStorage>(),
                                             std::make_shared<NoAuthentication>());
    // Said once for each engine that runs without a store (and once without any engine).
    static const engine::Engine* toldFor = nullptr;
    static bool told = false;
    // `told` covers the case without an engine: both pointers are then null, and comparing them
    // alone would never give the first warning.
    if (!told || toldFor != e) {
        engine::Log::Warning("Preferences: no store is installed; values are kept in memory and lost at exit");
        told = true;
        toldFor = e;
    }
    return fallback;
}

} // namespace game
