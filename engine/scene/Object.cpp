#include "engine/scene/Object.h"

namespace engine {

namespace {
// A slot's generation moves on when its object goes, so older references read as gone.
struct Registry {
    std::vector<uint32_t> generations;
    std::vector<uint32_t> free;
};
Registry& Table() {
    static Registry registry;
    detail::g_objectGenerations = &registry.generations;
    return registry;
}
} // namespace

Object::Object() {
    auto& t = Table();
    if (!t.free.empty()) {
        m_slot = t.free.back();
        t.free.pop_back();
    } else {
        m_slot = static_cast<uint32_t>(t.generations.size());
        t.generations.push_back(1);
    }
    m_generation = t.generations[m_slot];
}

Object::~Object() {
    auto& t = Table();
    ++t.generations[m_slot];
    t.free.push_back(m_slot);
}

} // namespace engine
