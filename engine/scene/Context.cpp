#include "engine/scene/Context.h"

#include <algorithm>

namespace engine {

namespace {
// Per thread: the contexts alive (creation order) and the open Use scopes.
thread_local std::vector<Context*> t_alive;
thread_local std::vector<Context*> t_using;
} // namespace

size_t Context::NextId() {
    static std::atomic<size_t> next{0};
    return next++;
}

Context::Context(Engine* engine, Scene* scene) : m_engine(engine), m_scene(scene), m_registered(scene != nullptr) {
    if (m_registered) t_alive.push_back(this);
}

Context::~Context() {
    // The default context ends as its thread does, when the lists may be gone already.
    if (!m_registered) return;
    // Slots first: a value's destructor may still ask for the current context.
    {
        Use use(*this);
        for (auto it = m_slots.rbegin(); it != m_slots.rend(); ++it) it->reset();
    }
    std::erase(t_alive, this);
    // A scope left open on a context that ends would point at nothing.
    std::erase(t_using, this);
}

Context& Context::Default() {
    thread_local Context context(nullptr, nullptr);
    return context;
}

Context& Context::Current() {
    if (!t_using.empty()) return *t_using.back();
    if (!t_alive.empty()) return *t_alive.back();
    return Default();
}

Context::Use::Use(Context& context) : m_context(&context) { t_using.push_back(&context); }

Context::Use::~Use() {
    // The last entry of this scope's context (the context may have ended inside it).
    auto it = std::find(t_using.rbegin(), t_using.rend(), m_context);
    if (it != t_using.rend()) t_using.erase(std::next(it).base());
}

} // namespace engine
