#include "engine/scene/Object.h"

namespace engine {

namespace {
struct Entry {
    uint32_t generation = 1;
    bool used = false;
};
struct Registry {
    std::vector<Entry> entries;
    std::vector<uint32_t> free;
};
Registry& Table() {
    static Registry registry;
    return registry;
}
} // namespace

Object::Object() {
    auto& t = Table();
    if (!t.free.empty()) {
        m_slot = t.free.back();
        t.free.pop_back();
    } else {
        m_slot = static_cast<uint32_t>(t.entries.size());
        t.entries.push_back({});
    }
    Entry& e = t.entries[m_slot];
    e.used = true;
    m_generation = e.generation;
}

Object::~Object() {
    auto& t = Table();
    Entry& e = t.entries[m_slot];
    e.used = false;
    ++e.generation;
    t.free.push_back(m_slot);
}

bool Object::IsAlive(uint32_t slot, uint32_t generation) {
    auto& t = Table();
    return slot < t.entries.size() && t.entries[slot].used && t.entries[slot].generation == generation;
}

} // namespace engine
